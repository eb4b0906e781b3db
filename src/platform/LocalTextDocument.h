#pragma once

#include <QTextDocument>
#include <functional>

// A text document that never loads a resource: whatever its text names (pictures, style sheets),
// nothing is read from a file, the resources or the network, and a picture takes no room.
class LocalTextDocument : public QTextDocument {
public:
    // setUp gives the empty document its settings before its layout is made: a change of settings lays
    // the document out again once it has a layout.
    explicit LocalTextDocument(QObject* parent = nullptr,
                               const std::function<void(QTextDocument&)>& setUp = {});

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
