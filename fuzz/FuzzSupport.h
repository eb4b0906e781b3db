#pragma once

#include "utilities/JsonParser.h"

#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <optional>

// A property of the code under test that must hold for every input: a failure is a crash libFuzzer keeps.
inline void require(bool condition) {
    if (!condition)
        std::abort();
}

// The input as the app reads an answer or a file: UTF-8 text.
inline QString textOf(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input read as a JSON answer; none when it is no JSON.
inline std::optional<QJsonValue> jsonAnswerOf(const uint8_t* data, size_t size) {
    QJsonValue answer;
    QString error;
    if (!JsonParser::parse(textOf(data, size), answer, error))
        return std::nullopt;
    return answer;
}
