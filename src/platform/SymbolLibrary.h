#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class SymbolDefinition;

// The art folder: one SVG file a symbol, named after it ("DownloadMessenger.svg"). Each file is read
// once, at the first symbol made from it, or ahead on workers. The folder is the application folder's
// "art" unless set.
class SymbolLibrary {
public:
    // Waits for what is being read ahead from the folder before.
    static void setFolder(const QString& folder);
    static QString folder();
    static bool has(const QString& name);
    // Null, with the reason logged, when there is no such symbol or its file cannot be used.
    static std::shared_ptr<const SymbolDefinition> definition(const QString& name);
    // Starts reading the symbols on workers; definition() takes what was read, waiting for it if it is
    // not read yet, and logs what it would have logged reading it itself.
    static void readAhead(const QStringList& names);

private:
    static bool isValidName(const QString& name);
    static QString pathOf(const QString& name);
};
