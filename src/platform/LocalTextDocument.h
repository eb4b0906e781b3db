#pragma once

#include <QTextDocument>

// A text document that never loads a resource: whatever its text names (pictures, style sheets),
// nothing is read from a file, the resources or the network, and a picture takes no room.
class LocalTextDocument : public QTextDocument {
public:
    explicit LocalTextDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
