#include "utilities/CataloguePage.h"

#include "utilities/JsonParser.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <simdjson.h>
#include <vector>

namespace {
using simdjson::dom::element;
using simdjson::dom::element_type;

// The list or object of a value of that type, held while it is walked.
simdjson::dom::array listOf(element value) {
    return value.get_array().value_unsafe();
}

simdjson::dom::object objectOf(element value) {
    return value.get_object().value_unsafe();
}

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The document reader keeps a whole number that fits 64 signed bits as an integer however it is written
// (1e2, 3.0), and such an integer compares unequal with the same double past 2^53.
QJsonValue numberOf(double number) {
    if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63)
        return qint64(number);
    return number;
}

// The value as the document reader gives it: integers that fit 64 signed bits stay integers, larger
// ones become doubles.
QJsonValue jsonOf(element value) {
    switch (value.type()) {
    case element_type::ARRAY: {
        QJsonArray list;
        for (const element item : listOf(value))
            list.append(jsonOf(item));
        return list;
    }
    case element_type::OBJECT: {
        QJsonObject object;
        for (const auto field : objectOf(value))
            object.insert(textOf(field.key), jsonOf(field.value));
        return object;
    }
    case element_type::INT64:
        return qint64(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return numberOf(value.get_double().value_unsafe());
    case element_type::STRING:
        return textOf(value.get_string().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
        break;
    }
    return QJsonValue::Null;
}

bool startsWithAByteOrderMark(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF";
}

// Where this reader and the document reader part: this one takes a number too small for a double as 0,
// where the other refuses the whole text; and the other drops a byte order mark that starts a text
// only when the text holds no escape. A text with a fraction that reads as 0, or a text or key that
// starts with a byte order mark, is left to the document reader.
bool needsTheDocumentReader(element value) {
    switch (value.type()) {
    case element_type::ARRAY:
        for (const element item : listOf(value))
            if (needsTheDocumentReader(item))
                return true;
        return false;
    case element_type::OBJECT:
        for (const auto field : objectOf(value))
            if (startsWithAByteOrderMark(field.key) || needsTheDocumentReader(field.value))
                return true;
        return false;
    case element_type::DOUBLE:
        return value.get_double().value_unsafe() == 0;
    case element_type::STRING:
        return startsWithAByteOrderMark(value.get_string().value_unsafe());
    default:
        return false;
    }
}

VideoDataPtr recordOf(simdjson::dom::object object) {
    VideoPost post;
    for (const auto field : object)
        if (PostValue* value = post.valueOf(QByteArrayView(field.key.data(), qsizetype(field.key.size()))))
            *value = field.value.is_string() ? PostValue(textOf(field.value.get_string().value_unsafe()))
                                             : PostValue(jsonOf(field.value));
    return std::make_shared<VideoData>(post);
}

// Reads a list of posts straight from the bytes, without the document reader's tree: false, with page
// untouched, for any text it does not read exactly as the document reader would.
bool readList(const QByteArray& bytes, CataloguePage& page) {
    static thread_local simdjson::dom::parser parser;
    // The reader reads a little past the end of the text: a copy with room after it, kept between pages.
    static thread_local std::vector<char> padded;
    padded.resize(size_t(bytes.size()) + simdjson::SIMDJSON_PADDING);
    std::copy(bytes.cbegin(), bytes.cend(), padded.begin());
    element document;
    if (parser.parse(padded.data(), size_t(bytes.size()), false).get(document) != simdjson::SUCCESS ||
        !document.is_array() || needsTheDocumentReader(document))
        return false;
    const simdjson::dom::array list = listOf(document);
    page.records.reserve(qsizetype(list.size()));
    for (const element item : list) {
        page.empty = false;
        if (item.is_object())
            page.records.append(recordOf(objectOf(item)));
    }
    return true;
}
} // namespace

bool CataloguePage::read(const QByteArray& bytes, CataloguePage& page, QString& error) {
    page = CataloguePage();
    if (readList(bytes, page))
        return true;
    QJsonValue value;
    if (!JsonParser::parse(bytes, value, error))
        return false;
    page = of(value);
    return true;
}

CataloguePage CataloguePage::of(const QJsonValue& value) {
    CataloguePage page;
    for (const auto& post : value.toArray()) {
        page.empty = false;
        if (post.isObject())
            page.records.append(std::make_shared<VideoData>(post.toObject()));
    }
    return page;
}
