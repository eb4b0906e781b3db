#pragma once

#include "AnswerSettings.h"
#include "Catalogue.h"
#include "ClientConnections.h"
#include "Database.h"
#include "FaultInjector.h"
#include "LikeHelper.h"
#include "LikeStore.h"
#include "MailStore.h"
#include "MediaStore.h"
#include "Reply.h"
#include "RequestLog.h"
#include "ServerOptions.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class FormData;

// The sample content server on 127.0.0.1: the catalogue endpoints, the like helper, the mail form, the
// pictures, the video store, the reachability probe, and the control endpoint through which tests set
// faults, switch the probe and change what the catalogue and the app variables answer.
class ContentServer {
public:
    explicit ContentServer(ServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Opens the data folder (making the catalogue on its first start) and starts listening.
    bool start(std::string& error);
    // "http://127.0.0.1:PORT/"
    const std::string& baseUrl() const { return baseUrl_; }
    // Ends every request and connection at once, stalled and throttled ones included.
    void stop();

private:
    using LogLine = std::function<void(int status, std::int64_t bytes)>;

    bool openData(std::string& error);
    bool listen(std::string& error);
    void handle(const httplib::Request& request, httplib::Response& response);
    void control(const httplib::Request& request, httplib::Response& response);
    Reply controlReply(const FormData& form);
    Reply catalogueControl(const FormData& form);
    Reply trendingControl(const FormData& form);
    Reply answer(const httplib::Request& request, const FormData& form);
    Reply page(const FormData& form) const;
    Reply sendMail(const FormData& form);
    Reply probe() const;
    Reply file(const std::string& folder, const std::string& relativePath) const;
    Reply learnMore(const std::string& id) const;
    void withhold(const httplib::Request& request, httplib::Response& response, const Fault& fault,
                  const LogLine& logLine);
    void send(const httplib::Request& request, httplib::Response& response, Reply reply,
              const std::optional<Fault>& fault, const LogLine& logLine);
    static FormData formOf(const httplib::Request& request);
    static void reshape(Reply& reply, const Fault& fault);

    ServerOptions options_;
    Database db_;
    Catalogue catalogue_;
    LikeStore likes_;
    MailStore mails_;
    MediaStore media_;
    FaultInjector faults_;
    AnswerSettings answers_;
    RequestLog log_;
    std::unique_ptr<LikeHelper> likeHelper_;
    std::unique_ptr<ClientConnections> connections_;
    std::atomic<bool> probeOn_{true};
    std::string baseUrl_;
    httplib::Server http_;
    std::thread listener_;
    std::mutex listenerMutex_;
    std::condition_variable listenerEnded_;
    bool listening_ = false;
};
