#include "utilities/PhpUtility.h"

#include "GlobalVarContainer.h"
#include "platform/Tween.h"
#include "utilities/JsonParser.h"
#include "utilities/NetworkAccess.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/ValueConversion.h"
#include "utilities/XmlParser.h"

#include <QDebug>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
const QString likeHelper = QStringLiteral("likehelper.php");
constexpr int ranLimit = 10000000;
} // namespace

PhpUtility::PhpUtility(QObject* parent)
    : QObject(parent), RoutedEventDispatcher(this),
      m_random([] { return QRandomGenerator::global()->generateDouble(); }) {}

void PhpUtility::GetPosts(double n) {
    send(QStringLiteral("wp-api-js.php"), {{QStringLiteral("PageNum"), ValueConversion::numberText(n)}},
         Answer::Json, PhpUtilityEvent::PXML_LOADED, true);
}

void PhpUtility::GetLikes() {
    send(likeHelper,
         {{QStringLiteral("ui"), QStringLiteral("getlikes")},
          {QStringLiteral("UID"), GlobalVarContainer::UID}},
         Answer::Xml, PhpUtilityEvent::PXML_LOADED);
}

void PhpUtility::GetAppVars() {
    send(likeHelper, {{QStringLiteral("ui"), QStringLiteral("getappvars")}}, Answer::Xml,
         PhpUtilityEvent::PXML_LOADED);
}

void PhpUtility::GetTrending() {
    send(likeHelper, {{QStringLiteral("ui"), QStringLiteral("gettrending")}}, Answer::Xml,
         PhpUtilityEvent::PXML_UPDATED);
}

void PhpUtility::GetVideoLikes(double id) {
    send(likeHelper,
         {{QStringLiteral("ui"), QStringLiteral("getalllikes")},
          {QStringLiteral("ID"), ValueConversion::numberText(id)}},
         Answer::Xml, PhpUtilityEvent::PXML_UPDATED);
}

void PhpUtility::TrackVideoViews(double id) {
    send(likeHelper, likeFields(QStringLiteral("trackviews"), id), Answer::Xml,
         PhpUtilityEvent::PXML_UPDATED);
}

void PhpUtility::AddRemoveLike(double id, bool liked) {
    send(likeHelper, likeFields(liked ? QStringLiteral("like") : QStringLiteral("unlike"), id), Answer::Xml,
         PhpUtilityEvent::PXML_UPDATED);
}

void PhpUtility::SendEmail(const EmailForm& obj, std::function<void()> onFailed) {
    Request request;
    request.endpoint = QStringLiteral("sendmail.php");
    request.fields = {{QStringLiteral("name"), obj.name},       {QStringLiteral("phone"), obj.phone},
                      {QStringLiteral("country"), obj.country}, {QStringLiteral("email"), obj.email},
                      {QStringLiteral("subject"), obj.subject}, {QStringLiteral("mssg"), obj.mssg}};
    request.group = PhpUtilityEvent::PXML_LOADED;
    request.onFailed = std::move(onFailed);
    request.timeoutS = MAIL_TIMEOUT_S;
    send(std::move(request));
}

FormEncoder::Fields PhpUtility::likeFields(const QString& ui, double id) {
    return {{QStringLiteral("ui"), ui},
            {QStringLiteral("ID"), ValueConversion::numberText(id)},
            {QStringLiteral("UID"), GlobalVarContainer::UID}};
}

void PhpUtility::setRandomSource(std::function<double()> source) {
    m_random = std::move(source);
}

void PhpUtility::send(const QString& endpoint, FormEncoder::Fields fields, Answer answer,
                      const QString& group, bool resendOnError) {
    send({0, endpoint, std::move(fields), answer, group, resendOnError});
}

void PhpUtility::send(Request request) {
    request.number = router().open(request.group);
    startTransfer(request);
}

void PhpUtility::startTransfer(const Request& request) {
    const QString address =
        GlobalVarContainer::PATH + request.endpoint + QStringLiteral("?ran=") + QString::number(drawRan());
    QNetworkRequest networkRequest{QUrl(address)};
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = NetworkAccess::manager().post(networkRequest, FormEncoder::encode(request.fields));
    QPointer<Tween> timeout;
    if (request.timeoutS > 0)
        timeout = Tween::delayedCall(request.timeoutS, [reply = QPointer(reply)] {
            if (reply)
                reply->abort();
        });
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, timeout] {
        if (timeout)
            timeout->kill();
        onFinished(reply, request);
    });
}

int PhpUtility::drawRan() const {
    const double drawn = std::floor(m_random() * ranLimit);
    return std::clamp(static_cast<int>(drawn), 0, ranLimit - 1);
}

void PhpUtility::onFinished(QNetworkReply* reply, const Request& request) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        if (request.resendOnError) {
            qInfo().noquote() << QStringLiteral("Error caught: ") +
                                     QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                                         reply->error());
            startTransfer(request);
            return;
        }
        qInfo().noquote() << "REQUEST FAILED: " + request.endpoint + " " + reply->errorString();
        fail(request);
        return;
    }
    if (!readAnswer(request, QString::fromUtf8(reply->readAll()))) {
        fail(request);
        return;
    }
    PhpUtilityEvent answer(request.group);
    router().deliver(request.number, answer);
}

void PhpUtility::fail(const Request& request) {
    router().abandon(request.number);
    if (request.onFailed)
        request.onFailed();
}

bool PhpUtility::readAnswer(const Request& request, const QString& text) {
    QString error;
    if (request.answer == Answer::Json) {
        QJsonValue value;
        if (!JsonParser::parse(text, value, error)) {
            qInfo().noquote() << "Could not parse the JSON";
            qInfo().noquote() << error;
            return false;
        }
        myJSON = value;
        return true;
    }
    QDomDocument document;
    if (!XmlParser::parse(text, document, error)) {
        qInfo().noquote() << "Could not parse the XML";
        qInfo().noquote() << error;
        return false;
    }
    myXML = document;
    return true;
}
