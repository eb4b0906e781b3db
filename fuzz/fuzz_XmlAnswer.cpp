// A server's XML answer: parsed as every XML answer is, then read as the likes and as a count.
#include "FuzzSupport.h"
#include "GlobalVarContainer.h"
#include "utilities/XmlParser.h"

#include <QDomDocument>
#include <QDomNodeList>

namespace {
// Goes down the whole tree, so the rule holds at any depth: a text node is neither empty nor
// padded with white space.
void checkTextNodes(const QDomNode& node) {
    for (auto child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText()) {
            const QString text = child.toText().data();
            require(!text.isEmpty() && text == text.trimmed());
        }
        checkTextNodes(child);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QDomDocument answer;
    QString error;
    if (!XmlParser::parse(textOf(data, size), answer, error)) {
        require(!error.isEmpty());
        return 0;
    }
    checkTextNodes(answer.documentElement());
    const QDomElement dataElement = XmlParser::data(answer);
    require(dataElement.isNull() || dataElement.parentNode() == answer.documentElement());
    // A null element gives an empty text, which converts to 0; the number is dropped, as the call
    // only has to come through.
    dataElement.text().toDouble();
    // ParseLikes appends to a process-wide list, which would otherwise grow from input to input.
    GlobalVarContainer::LIKES.clear();
    GlobalVarContainer::ParseLikes(answer);
    return 0;
}
