/*
 * Serves the catalogue, media files, likes, mails and a control path over HTTP on the local
 * machine. start() prepares the database and the log before it opens the port; a listener thread
 * then runs the library's loop, whose pool threads call handle(). There a request first meets a
 * possible fault, then answer() picks a Reply by path, reshape() may alter it and send() hands it
 * out, whole or as a range. Control requests change the faults and answers that later requests
 * meet. stop() ends the connections, joins the listener and closes the database last.
 */
#include "ContentServer.h"

#include "ByteRange.h"
#include "FormData.h"
#include "Markup.h"
#include "Transfer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>

namespace {

const char* const host = "127.0.0.1";
const char* const controlPath = "/__control";
const std::string uploadsPrefix = "/wp-content/uploads/";
const std::string videoPrefix = "/video/";
const std::string learnMorePrefix = "/learn-more/";
const std::size_t requestBodyLimit = 1 << 20;
// A stalled request keeps its thread until the stall ends, so this number also limits how many can
// hang while others are still answered.
const std::size_t requestThreads = 64;

const Reply wrongMethod = Reply::text(405, "Method Not Allowed");
const Reply notFound = Reply::text(404, "Not Found");

// The entire text must be a number: -1 is read, while an empty text, a leading plus sign or space,
// 12a and an overflowing value give nothing.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

ContentServer::ContentServer(ServerOptions options)
    : options_(std::move(options)), likes_(db_), mails_(db_), media_(options_.mediaDir) {}

ContentServer::~ContentServer() {
    // Destroying a std::thread that is still joinable would terminate the process, so the listener
    // must be joined first.
    stop();
}

bool ContentServer::start(std::string& error) {
    // Data and log come before listen(), because requests can arrive as soon as the port listens
    // and they use both. A missing media folder, in contrast, is only reported.
    if (!openData(error) || !log_.open(options_.logFile, error)) {
        return false;
    }
    if (!media_.exists()) {
        std::cerr << "zuv-content-server: no media folder at " << media_.root()
                  << "; pictures and videos answer 404" << std::endl;
    }
    return listen(error);
}

bool ContentServer::openData(std::string& error) {
    std::error_code ec;
    // A folder that already exists is no error here, so later starts pass through as well.
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec) {
        error = "cannot make " + options_.dataDir + ": " + ec.message();
        return false;
    }
    if (!db_.open((std::filesystem::path(options_.dataDir) / "content.sqlite").string(), error)) {
        return false;
    }
    auto catalogue = Catalogue::loadOrCreate(db_, error);
    if (!catalogue) {
        return false;
    }
    catalogue_ = std::move(*catalogue);
    if (!likes_.createTables() || !mails_.createTables()) {
        error = "cannot create the tables: " + db_.lastError();
        return false;
    }
    return true;
}

bool ContentServer::listen(std::string& error) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // All paths go to one handler, so handle() decides on 404 and 405 itself and faults can apply
    // to unknown paths too. The library passes HEAD requests to the Get handler.
    http_.Get(".*", handler).Post(".*", handler).Put(".*", handler);
    http_.Delete(".*", handler).Patch(".*", handler).Options(".*", handler);
    http_.new_task_queue = [] { return new httplib::ThreadPool(requestThreads); };
    http_.set_payload_max_length(requestBodyLimit);
    http_.set_keep_alive_max_count(100);
    http_.set_tcp_nodelay(true);

    // Port 0 lets the system choose a free port, and the return value tells which. Both ways of
    // binding end in a value of 0 or below on failure.
    const int port = options_.port == 0 ? http_.bind_to_any_port(host)
                                        : (http_.bind_to_port(host, options_.port) ? options_.port : -1);
    if (port <= 0) {
        error = "cannot listen on " + std::string(host) + ":" + std::to_string(options_.port);
        return false;
    }
    // These need the real port, known only after binding, and must exist before the listener
    // thread starts, as handlers use them without a check.
    baseUrl_ = "http://" + std::string(host) + ":" + std::to_string(port) + "/";
    likeHelper_ = std::make_unique<LikeHelper>(likes_, catalogue_, baseUrl_ + "video/");
    connections_ = std::make_unique<ClientConnections>(port);

    // Set before the thread starts; set afterwards, it could overwrite the false of a listener
    // that has already ended, and stop() would wait forever.
    listening_ = true;
    listener_ = std::thread([this] {
        // Blocks until the server stops. The flag is then cleared under the mutex, so that a
        // waiting thread cannot miss the change.
        http_.listen_after_bind();
        std::lock_guard lock(listenerMutex_);
        listening_ = false;
        listenerEnded_.notify_all();
    });
    // The library does not signal that it is running, so this looks again every millisecond.
    // listening_ turning false means that the loop ended early, which would otherwise leave this
    // waiting without end.
    while (!http_.is_running()) {
        std::unique_lock lock(listenerMutex_);
        if (!listening_) {
            error = "the server stopped at start";
            return false;
        }
        listenerEnded_.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

void ContentServer::stop() {
    // Makes a second call, or a call after a start that failed before the thread was made, do
    // nothing.
    if (!listener_.joinable()) {
        return;
    }
    faults_.shutdown();
    http_.stop();
    // Connections kept alive would hold their threads until their keep-alive time ran out.
    std::unique_lock lock(listenerMutex_);
    // A single pass could miss a connection accepted just after it, so the pass is repeated every
    // 20 ms. wait_for() releases the mutex meanwhile, which the listener needs to clear
    // listening_.
    while (listening_) {
        connections_->closeAll();
        listenerEnded_.wait_for(lock, std::chrono::milliseconds(20));
    }
    lock.unlock();
    listener_.join();
    // Closed after the join, since handlers may use the database until the listener has ended.
    db_.close();
}

void ContentServer::handle(const httplib::Request& request, httplib::Response& response) {
    // Control requests come before the fault lookup and the log, so a fault with a broad pattern
    // cannot block its own removal and the log holds content requests only.
    if (request.path == controlPath) {
        control(request, response);
        return;
    }
    const FormData form = formOf(request);
    // Method, target and form are copied because a Transfer may call this after handle() has
    // returned, when form no longer exists.
    const LogLine logLine = [this, method = request.method, target = request.target,
                             form](int status, std::int64_t bytes) {
        log_.write(method, target, form, status, bytes);
    };
    const std::optional<Fault> fault = faults_.take(request.path, form);
    // Such a request never reaches answer(), so a mail or a like sent with it has no effect.
    if (fault && !fault->answers()) {
        withhold(request, response, *fault, logLine);
        return;
    }
    Reply reply;
    // These two modes replace the answer, so the request is not carried out. With the other
    // answering modes answer() runs in full, and only its reply is changed afterwards.
    if (fault && fault->mode == Fault::Mode::ServerError) {
        reply = Reply::text(500, "Internal Server Error");
    } else if (fault && fault->mode == Fault::Mode::NotFound) {
        reply = notFound;
    } else {
        reply = answer(request, form);
    }
    if (fault) {
        reshape(reply, *fault);
    }
    send(request, response, std::move(reply), fault, logLine);
}

void ContentServer::control(const httplib::Request& request, httplib::Response& response) {
    const Reply reply = request.method == "POST" ? controlReply(formOf(request)) : wrongMethod;
    response.status = reply.status;
    response.set_content(reply.body.text(), reply.contentType);
}

Reply ContentServer::controlReply(const FormData& form) {
    const std::string action = form.value("action").value_or("");
    if (action == "clear") {
        faults_.clear();
        return Reply::text(200, "ok");
    }
    if (action == "probe") {
        const std::string on = form.value("on").value_or("");
        if (on != "1" && on != "0") {
            return Reply::text(400, "on must be 1 or 0");
        }
        // Changes only what /probe answers; the other paths go on working.
        probeOn_ = on == "1";
        return Reply::text(200, "ok");
    }
    if (action == "catalogue") {
        return catalogueControl(form);
    }
    if (action == "appvars") {
        answers_.setVideoStore(form.value("path").value_or(""));
        return Reply::text(200, "ok");
    }
    if (action == "trending") {
        return trendingControl(form);
    }
    if (action != "fault") {
        return Reply::text(400, "action must be fault, clear, probe, catalogue, appvars or trending");
    }
    const auto pattern = form.value("pattern");
    const auto mode = Fault::modeNamed(form.value("mode").value_or(""));
    // Missing fields get defaults that pass the checks, value 0 and count -1, while a field that
    // is present but unreadable gives no number and is refused below.
    const auto value = wholeNumber(form.value("value").value_or("0"));
    const auto count = wholeNumber(form.value("count").value_or("-1"));
    if (!pattern || !mode) {
        return Reply::text(400, "a fault needs a pattern and a known mode");
    }
    if (!value || *value < 0 || (*mode == Fault::Mode::Throttle && *value == 0)) {
        return Reply::text(400, "value must be a whole number of bytes, above 0 for throttle");
    }
    // The upper limit makes the cast to int below exact.
    if (!count || *count == 0 || *count < -1 || *count > std::numeric_limits<int>::max()) {
        return Reply::text(400, "count must be -1 or above 0");
    }
    faults_.add(*pattern, form.value("field").value_or(""), Fault{*mode, *value}, static_cast<int>(*count));
    return Reply::text(200, "ok");
}

Reply ContentServer::catalogueControl(const FormData& form) {
    const std::string records = form.value("records").value_or("1");
    if (records != "1" && records != "0") {
        return Reply::text(400, "records must be 1 or 0");
    }
    // Each call sets both values: without total the announced size is empty and the real one is
    // sent again, and without records the pages are filled again. The check above comes first, so
    // a refused call changes nothing.
    answers_.setAnnouncedSize(form.value("total").value_or(""));
    answers_.setRecords(records == "1");
    return Reply::text(200, "ok");
}

// ids: the trending list's IDs, comma-separated (none: an empty list); without ids, the catalogue's own.
Reply ContentServer::trendingControl(const FormData& form) {
    const auto ids = form.value("ids");
    if (!ids) {
        answers_.setTrending(std::nullopt);
        return Reply::text(200, "ok");
    }
    std::vector<std::int64_t> list;
    std::size_t start = 0;
    while (start < ids->size()) {
        // min() turns a missing comma into the end of the text. For 1013,1052 the first round
        // takes 0 to 4 and the next starts at 5. An empty item between commas is refused, but a
        // single comma at the end is accepted because the loop is over by then.
        const std::size_t end = std::min(ids->find(',', start), ids->size());
        const auto id = wholeNumber(ids->substr(start, end - start));
        if (!id) {
            return Reply::text(400, "ids must be whole numbers separated by commas");
        }
        list.push_back(*id);
        start = end + 1;
    }
    // Set only after all items were read, so a refused list leaves the former one in place.
    answers_.setTrending(std::move(list));
    return Reply::text(200, "ok");
}

// Fixed paths are compared in full and the three folders by prefix. A known path with the wrong
// method gives 405, an unknown path 404. HEAD is treated as GET, so it goes through the same code.
Reply ContentServer::answer(const httplib::Request& request, const FormData& form) {
    const std::string& path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (path == "/taxonomy-api.php") {
        return get ? Reply::json(catalogue_.taxonomyJson(baseUrl_, answers_.announcedSize())) : wrongMethod;
    }
    if (path == "/wp-api-js.php") {
        return post ? page(form) : wrongMethod;
    }
    if (path == "/likehelper.php") {
        return post ? likeHelper_->answer(form, answers_) : wrongMethod;
    }
    if (path == "/sendmail.php") {
        return post ? sendMail(form) : wrongMethod;
    }
    if (path == "/probe") {
        return get ? probe() : wrongMethod;
    }
    if (startsWith(path, uploadsPrefix)) {
        return get ? file("uploads", path.substr(uploadsPrefix.size())) : wrongMethod;
    }
    if (startsWith(path, videoPrefix)) {
        return get ? file("video", path.substr(videoPrefix.size())) : wrongMethod;
    }
    if (startsWith(path, learnMorePrefix)) {
        return get ? learnMore(path.substr(learnMorePrefix.size())) : wrongMethod;
    }
    return notFound;
}

Reply ContentServer::page(const FormData& form) const {
    // A missing PageNum is read as an empty text and refused like any other text that is no
    // number. Numbers outside the pages, 0 and negative ones included, give an empty list with
    // status 200.
    const auto page = wholeNumber(form.value("PageNum").value_or(""));
    if (!page) {
        return Reply::text(400, "PageNum must be a whole number");
    }
    return Reply::json(answers_.records() ? catalogue_.pageJson(*page, baseUrl_) : "[]");
}

Reply ContentServer::sendMail(const FormData& form) {
    const auto field = [&form](const char* key) { return form.value(key).value_or(""); };
    // The values fill Message by position, so their order must match its fields. A field that was
    // not sent is stored as an empty text, not refused.
    const MailStore::Message message{field("name"),  field("phone"),   field("country"),
                                     field("email"), field("subject"), field("mssg")};
    if (!mails_.store(message)) {
        return Reply::text(500, "the mail could not be stored");
    }
    return Reply::xml("success");
}

Reply ContentServer::probe() const {
    return probeOn_ ? Reply::text(200, "ok") : Reply::text(503, "offline");
}

Reply ContentServer::file(const std::string& folder, const std::string& relativePath) const {
    // An empty result becomes 404. The content type is worked out from the requested name, not
    // from the content.
    auto body = media_.open(folder, relativePath);
    return body ? Reply::file(MediaStore::contentType(relativePath), std::move(*body)) : notFound;
}

Reply ContentServer::learnMore(const std::string& id) const {
    const auto number = wholeNumber(id);
    // A text that is no number skips the search and ends in the same 404 as an unknown ID.
    const Catalogue::Post* post = number ? catalogue_.find(*number) : nullptr;
    if (!post) {
        return notFound;
    }
    // Titles are HTML text already.
    return Reply::html("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + post->title +
                       "</title></head><body><h1>" + post->title + "</h1><p>Published " +
                       Markup::xmlText(post->date) + "</p></body></html>\n");
}

void ContentServer::withhold(const httplib::Request& request, httplib::Response& response, const Fault& fault,
                             const LogLine& logLine) {
    // The request carries only the client's port, so the socket is looked up by it.
    const int socket = connections_->find(request.remote_port);
    // Without a socket the connection cannot be broken, so the client gets a plain 500 and the log
    // shows that the fault did not happen as asked.
    if (socket < 0) {
        response.status = 500;
        logLine(500, 0);
        return;
    }
    // Logged before the connection ends, so the line is there even while a stall lasts. Status 0
    // stands for no answer.
    logLine(0, 0);
    if (fault.mode == Fault::Mode::Refuse) {
        ClientConnections::reset(socket);
        return;
    }
    if (fault.mode == Fault::Mode::Stall) {
        // Holds this thread; the callback lets the stall notice that the client has given up.
        faults_.stall([socket] { return ClientConnections::clientGone(socket); });
    }
    // After the handler returns, the library still tries to write a response. With both directions
    // shut, it cannot reach the client.
    ClientConnections::close(socket);
}

void ContentServer::send(const httplib::Request& request, httplib::Response& response, Reply reply,
                         const std::optional<Fault>& fault, const LogLine& logLine) {
    // The library's own range handling mislabels ranges that reach past the end; ranges are served here.
    const_cast<httplib::Request&>(request).ranges.clear();
    response.status = reply.status;
    std::size_t first = 0;
    std::size_t length = reply.body.size();
    if (reply.servesRanges) {
        response.set_header("Accept-Ranges", "bytes");
        // Only a 200 reply is cut into ranges, so an error goes out whole. The size is that of the
        // body after reshape(). bytes=0-99 of 1000 bytes gives 206, first 0, length 100 and the
        // header value bytes 0-99/1000.
        if (reply.status == 200 && request.has_header("Range")) {
            const ByteRange range = ByteRange::resolve(request.get_header_value("Range"), reply.body.size());
            if (range.kind() != ByteRange::Kind::Whole) {
                response.status = range.kind() == ByteRange::Kind::Part ? 206 : 416;
                response.set_header("Content-Range", range.contentRange(reply.body.size()));
                first = range.first();
                length = range.length();
            }
        }
    }
    // Covers empty bodies and the 416 case, whose length is 0. There is nothing to transfer, so
    // the line is logged at once.
    if (length == 0) {
        logLine(response.status, 0);
        response.set_content(std::string(), reply.contentType);
        return;
    }
    // Copied for the callback, which runs when the Transfer reports its byte count; the log
    // therefore shows what was sent, not what was planned.
    const int status = response.status;
    Transfer::attach(
        response, reply.contentType,
        std::make_shared<Transfer>(std::move(reply.body), first, length, fault, faults_,
                                   [logLine, status](std::int64_t bytes) { logLine(status, bytes); }));
}

FormData ContentServer::formOf(const httplib::Request& request) {
    const std::string type = request.get_header_value("Content-Type");
    // Comparing the start only lets a charset parameter follow the type. Any other type gives an
    // empty form, so its fields count as missing.
    return startsWith(type, "application/x-www-form-urlencoded") ? FormData::parse(request.body) : FormData();
}

void ContentServer::reshape(Reply& reply, const Fault& fault) {
    if (fault.mode == Fault::Mode::Empty) {
        reply.body = Body();
    } else if (fault.mode == Fault::Mode::Malformed) {
        // Keeps the first half, so 101 bytes become 50. Half of 0 or 1 byte would be nothing,
        // which is the Empty mode, so a single character is sent instead. Status and content type
        // stay as they were.
        reply.body = reply.body.size() < 2 ? Body("<") : reply.body.prefix(reply.body.size() / 2);
    }
}
