#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QByteArray;
class QProcess;
class QTemporaryDir;

// Runs the sample content server (zuv-content-server) on a free loopback port for a test, and sets its
// faults and its probe through the server's control endpoint. The calls block briefly and need no
// running event loop.
//
// The request log holds one line per request: "METHOD TARGET FORM STATUS BYTES", TARGET the path with
// its query as sent (e.g. "/likehelper.php?ran=42"), FORM the body's fields URL-encoded in the order sent
// ("-" for none), STATUS 0 when the server sent no answer (refuse, drop, stall), BYTES the body bytes
// sent. A line is written before the last bytes of its answer leave the server. Requests to the
// control endpoint are not logged. Each start begins a new log.
//
// Faults: pathPattern is matched against the request path without its leading "/" ("likehelper.php",
// "video/clip1_low.mp4"): a glob when it holds *, ? or [ ("wp-content/uploads/*.png", "*"), else a
// prefix ("video/"); field, when given, is a form field "key=value" the request must carry too
// ("ui=getappvars"). The newest matching fault wins; count -1 holds until clearFaults(). "refuse" resets
// the connection and "drop" closes it, both without answering; "stall" sends nothing and holds the
// request until clearFaults() or stop(), which close its connection unanswered; "malformed" answers
// the first half of the body; "dropafter" sends value bytes of the body (of the range asked for) and
// closes. QNetworkAccessManager sends a request once more by itself when its connection closes before
// any answer: one failed request of the app takes two counts of a refuse or drop fault, and a request
// that stalled is sent again, and answered, once the faults are cleared.
class ContentServerFixture {
public:
    ContentServerFixture();             // nothing started yet
    ~ContentServerFixture();            // stops the server, removes its temporary data folder
    bool start();                       // fresh temporary data folder, port 0; waits for the base URL line
    bool start(const QString& dataDir); // reuse a data folder (for restart/persistence tests)
    // Starts the last server again, stopped or not, on its data folder and its port: a server that
    // comes back where the app expects it.
    bool restart();
    void stop();
    QString baseUrl() const;                         // "http://127.0.0.1:PORT/"
    QString probeUrl() const;                        // baseUrl() + "probe"
    QString videoStoreUrl() const;                   // baseUrl() + "video/"
    QString uploadUrl(const QString& picture) const; // baseUrl() + "wp-content/uploads/" + picture
    QString dataDir() const;
    QStringList requestLog() const; // the lines of --log so far
    // The lines of the log for request, a method and a path: "GET /wp-content/uploads/2024/05/a.jpg".
    int requestCount(const QString& request) const;
    void clearLog();
    // The contact form messages the server has stored, oldest first: name, phone, country, email,
    // subject and message of each.
    QList<QStringList> mails() const;
    // mode: "refuse", "drop", "500", "404", "stall", "throttle", "malformed", "empty", "dropafter";
    // value: bytes per second for throttle, bytes for dropafter; count: -1 until cleared.
    bool setFault(const QString& pathPattern, const QString& mode, qint64 value = 0, int count = -1,
                  const QString& field = QString());
    bool clearFaults();
    bool setProbe(bool on);
    // What the taxonomy list announces as the catalogue size, as JSON ("1e9"; empty: the real size), and
    // whether the pages hold their records (else every page is an empty list).
    bool setCatalogue(const QString& totalJson, bool records = true);
    // The IDs the trending list names, in order; resetTrending() gives back the catalogue's own.
    bool setTrending(const QList<qint64>& ids);
    bool resetTrending();
    // The store address the app variables give; empty: the server's own, videoStoreUrl().
    bool setAppVarsStore(const QString& url);
    // Posts a form to the server, as the app would, and waits for an answer 200.
    bool post(const QString& path, const QByteArray& form);

private:
    bool launch(const QString& dataDir, int port = 0);
    bool control(const QByteArray& form) { return post("/__control", form); }
    QString logPath() const;

    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QTemporaryDir> temporaryDir_;
    QString dataDir_;
    QString baseUrl_;
    int port_ = 0;
};
