#pragma once

#include "Body.h"

#include <string>

// What an endpoint answers, before faults and ranges are applied.
struct Reply {
    int status = 200;
    std::string contentType;
    Body body;
    bool servesRanges = false; // files answer Range requests

    static Reply json(std::string body);
    // The XML answer form of the PHP endpoints, with dataContent inside its data element.
    static Reply xml(const std::string& dataContent);
    static Reply text(int status, std::string message);
    static Reply file(std::string contentType, Body bytes);
    static Reply html(std::string page);
};
