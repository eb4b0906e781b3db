#pragma once

#include "platform/EventDispatcher.h"
#include "platform/Ticker.h"
#include "utilities/CataloguePage.h"
#include "utilities/EmailForm.h"
#include "utilities/FormEncoder.h"
#include "utilities/ResendDelay.h"
#include "utilities/RoutedEventDispatcher.h"

#include <QDomDocument>
#include <QObject>
#include <functional>
#include <set>

class QNetworkReply;

// The content-server client. Every request ends, when answered, in "PXml_Loaded" or "PXml_Updated" on
// the client, after which the listener reads myJSON or myXML. Requests of one group may overlap: the
// answer reaches only the listeners that were registered for its request, just before or just after
// the call. The requests of the start-up chain (pages, likes, app variables) are sent again, after a
// pause that grows with each try, until they are answered with a text that parses; the others end at
// their first failure.
class PhpUtility : public QObject, public RoutedEventDispatcher {
    Q_OBJECT
public:
    explicit PhpUtility(QObject* parent = nullptr);
    ~PhpUtility() override;

    // The last catalogue page answered.
    CataloguePage myJSON;
    QDomDocument myXML;

    void GetPosts(double n);
    void GetLikes();
    void GetAppVars();
    void GetTrending();
    void GetVideoLikes(double id);
    void TrackVideoViews(double id);
    void AddRemoveLike(double id, bool liked);
    // onFailed runs, in place of the answer, when the mail request fails: no answer within
    // MAIL_TIMEOUT_S, an I/O or HTTP error, or an answer that does not parse.
    void SendEmail(const EmailForm& obj, std::function<void()> onFailed = {});

    static constexpr double MAIL_TIMEOUT_S = 20;

    // The source of the random fraction in [0, 1) behind each request's "ran" value.
    void setRandomSource(std::function<double()> source);

private:
    enum class Answer { Json, Xml };
    struct Request {
        quint64 number = 0;
        QString endpoint;
        FormEncoder::Fields fields;
        Answer answer = Answer::Xml;
        QString group;
        bool untilAnswered = false;
        ResendDelay delay;
        std::function<void()> onFailed;
        double timeoutS = 0;
    };

    void send(Request request);
    void send(const QString& endpoint, FormEncoder::Fields fields, Answer answer, const QString& group,
              bool untilAnswered = false);
    void startTransfer(const Request& request);
    void onFinished(QNetworkReply* reply, Request request);
    void fail(Request request, const QString& line);
    void resendLater(Request request);
    // The failure's text, empty when the answer was read into its result field.
    QString readAnswer(const Request& request, const QByteArray& body);
    int drawRan() const;
    static FormEncoder::Fields likeFields(const QString& ui, double id);

    std::function<double()> m_random;
    std::set<Ticker::CallId> m_resends;
};
