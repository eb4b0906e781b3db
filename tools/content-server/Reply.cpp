/*
 * Builds the replies that endpoints return, pairing each body with its status and content type.
 * Only file() turns range requests on, and only text() takes its status from the caller.
 */
#include "Reply.h"

#include "Markup.h"

Reply Reply::json(std::string body) {
    return {200, "application/json; charset=UTF-8", std::move(body), false};
}

Reply Reply::xml(const std::string& dataContent) {
    return {200, "text/xml; charset=UTF-8", Markup::xmlAnswer(dataContent), false};
}

Reply Reply::text(int status, std::string message) {
    return {status, "text/plain; charset=UTF-8", std::move(message) + "\n", false};
}

Reply Reply::file(std::string contentType, Body bytes) {
    return {200, std::move(contentType), std::move(bytes), true};
}

Reply Reply::html(std::string page) {
    return {200, "text/html; charset=UTF-8", std::move(page), false};
}
