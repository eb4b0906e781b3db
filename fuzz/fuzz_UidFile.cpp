// The installation identifier's file as found on the disk, read as at start-up and sent in a like request.
#include "FuzzSupport.h"
#include "utilities/FormEncoder.h"
#include "utilities/UidFile.h"

#include <QByteArray>

namespace {
QByteArray decodeFormPart(QByteArray part) {
    return QByteArray::fromPercentEncoding(part.replace('+', ' '));
}

// Whatever the identifier holds, the body keeps its three fields, each decoding to what was sent.
void checkLikeRequest(const QString& uid) {
    const FormEncoder::Fields fields{{"ui", "like"}, {"ID", "7"}, {"UID", uid}};
    const QList<QByteArray> pairs = FormEncoder::encode(fields).split('&');
    require(pairs.size() == fields.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const QList<QByteArray> nameAndValue = pairs[i].split('=');
        require(nameAndValue.size() == 2);
        require(decodeFormPart(nameAndValue[0]) == fields[i].first.toUtf8());
        require(decodeFormPart(nameAndValue[1]) == fields[i].second.toUtf8());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString uid;
    QString error;
    if (!UidFile::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), uid, error)) {
        require(!error.isEmpty());
        return 0;
    }
    checkLikeRequest(uid);
    return 0;
}
