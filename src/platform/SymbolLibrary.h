#pragma once

#include <QString>
#include <memory>

class SymbolDefinition;

// The art folder: one SVG file a symbol, named after it ("DownloadMessenger.svg"). Each file is read
// once, at the first symbol made from it. The folder is the application folder's "art" unless set.
class SymbolLibrary {
public:
    static void setFolder(const QString& folder);
    static QString folder();
    static bool has(const QString& name);
    // Null, with the reason logged, when there is no such symbol or its file cannot be used.
    static std::shared_ptr<const SymbolDefinition> definition(const QString& name);

private:
    static bool isValidName(const QString& name);
    static QString pathOf(const QString& name);
};
