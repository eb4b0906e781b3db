/*
 * Posts forms to the content server and turns the answers into events. Each public call fills a
 * Request, send opens a number for it with the router, and startTransfer posts it. onFinished
 * either stores the parsed answer in myJSON or myXML and delivers the event under that number, or
 * passes the request to fail, which resends it or abandons it. The Request travels by value
 * through these steps, taking its number and its growing delay along.
 */
#include "utilities/PhpUtility.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "utilities/NetworkAccess.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/ValueConversion.h"
#include "utilities/XmlParser.h"

#include <QDebug>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const QString likeHelper = QStringLiteral("likehelper.php");
constexpr int ranLimit = 10000000;
} // namespace

PhpUtility::PhpUtility(QObject* parent)
    : QObject(parent), RoutedEventDispatcher(this),
      m_random([] { return QRandomGenerator::global()->generateDouble(); }) {}

PhpUtility::~PhpUtility() {
    // The waiting calls hold a bare pointer to this client, so they must be cancelled before it
    // goes.
    for (const Ticker::CallId resend : m_resends)
        Ticker::instance().cancel(resend);
}

void PhpUtility::GetPosts(double n) {
    send(QStringLiteral("wp-api-js.php"), {{QStringLiteral("PageNum"), ValueConversion::numberText(n)}},
         Answer::Json, PhpUtilityEvent::PXML_LOADED, true);
}

void PhpUtility::GetLikes() {
    send(likeHelper,
         {{QStringLiteral("ui"), QStringLiteral("getlikes")},
          {QStringLiteral("UID"), GlobalVarContainer::UID}},
         Answer::Xml, PhpUtilityEvent::PXML_LOADED, true);
}

void PhpUtility::GetAppVars() {
    send(likeHelper, {{QStringLiteral("ui"), QStringLiteral("getappvars")}}, Answer::Xml,
         PhpUtilityEvent::PXML_LOADED, true);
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
    // untilAnswered stays false, so a mail that fails is not posted a second time; the caller
    // hears of it through onFailed.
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
                      const QString& group, bool untilAnswered) {
    send({0, endpoint, std::move(fields), answer, group, untilAnswered, {}, {}, 0});
}

void PhpUtility::send(Request request) {
    // The number is opened once for each request. Resends go straight to startTransfer and keep
    // it, so the listeners of the first try still get the answer.
    request.number = router().open(request.group);
    startTransfer(request);
}

void PhpUtility::startTransfer(const Request& request) {
    // The "ran" value goes into the query and is drawn anew for each transfer, resends included;
    // the fields go into the body.
    const QString address =
        GlobalVarContainer::PATH + request.endpoint + QStringLiteral("?ran=") + QString::number(drawRan());
    QNetworkReply* reply = NetworkAccess::postForm(QUrl(address), FormEncoder::encode(request.fields));
    // A request still under way ends with the client, as its resends do.
    reply->setParent(this);
    // Zero means that no deadline was set. The deadline covers the transfer as a whole, whereas
    // the stall watch of NetworkAccess only measures silence. Its abort() ends in onFinished like
    // other errors. The QPointer covers a reply deleted with the client before the time is up.
    Ticker::CallId timeout = 0;
    if (request.timeoutS > 0)
        timeout = Ticker::instance().callAfter(request.timeoutS * 1000, [reply = QPointer(reply)] {
            if (reply)
                reply->abort();
        });
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, timeout] {
        if (timeout)
            Ticker::instance().cancel(timeout);
        onFinished(reply, request);
    });
}

int PhpUtility::drawRan() const {
    // A fraction of 0.5 gives 5000000. The clamp keeps a source that returns 1.0 at 9999999,
    // inside the range.
    const double drawn = std::floor(m_random() * ranLimit);
    return std::clamp(static_cast<int>(drawn), 0, ranLimit - 1);
}

void PhpUtility::onFinished(QNetworkReply* reply, Request request) {
    reply->deleteLater();
    if (NetworkAccess::errorOf(reply) != QNetworkReply::NoError) {
        // The text is put together before the request is moved into fail, as it reads the
        // request's fields.
        const QString line =
            request.untilAnswered
                ? QStringLiteral("Error caught: ") + NetworkAccess::errorNameOf(reply)
                : "REQUEST FAILED: " + request.endpoint + " " + NetworkAccess::errorTextOf(reply);
        fail(std::move(request), line);
        return;
    }
    const QString failure = readAnswer(request, reply->readAll());
    if (!failure.isEmpty()) {
        fail(std::move(request), failure);
        return;
    }
    // The event carries no data: readAnswer has already filled myJSON or myXML, which listeners
    // read during deliver.
    PhpUtilityEvent answer(request.group);
    router().deliver(request.number, answer);
}

void PhpUtility::fail(Request request, const QString& line) {
    qCInfo(lcClient).noquote() << line;
    if (request.untilAnswered) {
        resendLater(std::move(request));
        return;
    }
    // The number is given up before onFailed runs, so the callback finds this request closed and
    // may send a new one.
    router().abandon(request.number);
    if (request.onFailed)
        request.onFailed();
}

void PhpUtility::resendLater(Request request) {
    // The delay is drawn before the lambda copies the request, so the copy holds the next, longer
    // pause: 1000, 2000, 4000, 8000, 16000, then 30000 ms.
    const double delay = request.delay.next();
    // The call's id is known only once callAfter returns, after the lambda has been built; the
    // shared holder lets the lambda find it and take it out of m_resends.
    auto id = std::make_shared<Ticker::CallId>();
    *id = Ticker::instance().callAfter(delay, [this, id, request] {
        m_resends.erase(*id);
        startTransfer(request);
    });
    m_resends.insert(*id);
}

QString PhpUtility::readAnswer(const Request& request, const QByteArray& body) {
    QString error;
    if (request.answer == Answer::Json) {
        // Parsing goes into a local value, so a text that does not parse leaves the last good
        // answer in place. Each failure text has a fixed beginning and so cannot be mistaken for
        // the empty text of success.
        CataloguePage page;
        if (!CataloguePage::read(body, page, error))
            return "Could not parse the JSON: " + error;
        myJSON = page;
        return {};
    }
    QDomDocument document;
    if (!XmlParser::parse(QString::fromUtf8(body), document, error))
        return "Could not parse the XML: " + error;
    myXML = document;
    return {};
}
