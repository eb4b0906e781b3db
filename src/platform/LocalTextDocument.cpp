#include "platform/LocalTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QSizeF>
#include <QTextObjectInterface>
#include <QUrl>
#include <QVariant>

namespace {
// Stands in for Qt's picture handler, which reads a picture named by a plain path itself.
class NoPicture : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return {}; }
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
};
} // namespace

LocalTextDocument::LocalTextDocument(QObject* parent, const std::function<void(QTextDocument&)>& setUp)
    : QTextDocument(parent) {
    if (setUp)
        setUp(*this);
    // Qt asks the application's resource provider when this document's own loading gives nothing.
    setResourceProvider([](const QUrl&) { return QVariant(); });
    QAbstractTextDocumentLayout* layout = documentLayout();
    layout->registerHandler(QTextFormat::ImageObject, new NoPicture(layout));
}

QVariant LocalTextDocument::loadResource(int, const QUrl&) {
    return {};
}

#include "LocalTextDocument.moc"
