#include "platform/SymbolLibrary.h"

#include "platform/PlatformLogging.h"
#include "platform/SymbolDefinition.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {
struct LibraryState {
    QString folder;
    QHash<QString, std::shared_ptr<const SymbolDefinition>> definitions;
};

LibraryState& state() {
    static LibraryState library;
    return library;
}
} // namespace

void SymbolLibrary::setFolder(const QString& folder) {
    state().folder = folder;
    state().definitions.clear();
}

QString SymbolLibrary::folder() {
    if (state().folder.isEmpty())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/data/art");
    return state().folder;
}

bool SymbolLibrary::has(const QString& name) {
    return isValidName(name) && QFileInfo::exists(pathOf(name));
}

std::shared_ptr<const SymbolDefinition> SymbolLibrary::definition(const QString& name) {
    if (const auto known = state().definitions.constFind(name); known != state().definitions.cend())
        return *known;
    if (!isValidName(name)) {
        qCInfo(lcPlatform).noquote() << QStringLiteral("SYMBOL ERROR: \"%1\" is no symbol name").arg(name);
        return nullptr;
    }
    const QString path = pathOf(name);
    if (!QFileInfo::exists(path)) {
        qCInfo(lcPlatform).noquote() << QStringLiteral("SYMBOL ERROR: no symbol \"%1\" (there is no %2)")
                                            .arg(name, QDir::toNativeSeparators(path));
        return nullptr;
    }
    QString error;
    auto definition = SymbolDefinition::read(name, path, error);
    if (!definition) {
        qCInfo(lcPlatform).noquote() << QStringLiteral(
                                            "SYMBOL ERROR: symbol \"%1\" cannot be read from %2: %3")
                                            .arg(name, QDir::toNativeSeparators(path), error);
        return nullptr;
    }
    state().definitions.insert(name, definition);
    return definition;
}

bool SymbolLibrary::isValidName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]*$"));
    return pattern.match(name).hasMatch();
}

QString SymbolLibrary::pathOf(const QString& name) {
    return folder() + u'/' + name + QStringLiteral(".svg");
}
