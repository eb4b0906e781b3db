/*
 * Finds symbol definitions by name, reading SVG files from the art folder and keeping what was
 * read in one shared state. readAhead() leaves a future for each new name there, and a background
 * job fulfils them; definition() looks among the kept definitions first, then takes the future,
 * and otherwise reads the file itself. The state has no lock, so the calls that use it belong on
 * one thread: the job works only on its own copies of names and paths and on its promises. Errors
 * travel with each reading and are logged by definition().
 */
#include "platform/SymbolLibrary.h"

#include "platform/BackgroundWork.h"
#include "platform/PlatformLogging.h"
#include "platform/SymbolDefinition.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPromise>

#include <algorithm>
#include <vector>

namespace {
// A symbol's file as read, and the errors to log about it.
struct Reading {
    std::shared_ptr<const SymbolDefinition> definition;
    QStringList errors;
};

struct LibraryState {
    QString folder;
    // Holds successful readings only, so a symbol that failed is read, and its errors logged,
    // again at the next request.
    QHash<QString, std::shared_ptr<const SymbolDefinition>> definitions;
    QHash<QString, QFuture<Reading>> readingAhead;
};

LibraryState& state() {
    static LibraryState library;
    return library;
}

Reading read(const QString& name, const QString& path) {
    Reading reading;
    if (!QFileInfo::exists(path)) {
        reading.errors
            << QStringLiteral("no symbol \"%1\" (there is no %2)").arg(name, QDir::toNativeSeparators(path));
        return reading;
    }
    QString error;
    // The errors list takes the warnings too, so a usable file can come back with a definition and
    // errors to log.
    reading.definition = SymbolDefinition::read(name, path, error, reading.errors);
    if (!reading.definition)
        reading.errors << QStringLiteral("symbol \"%1\" cannot be read from %2: %3")
                              .arg(name, QDir::toNativeSeparators(path), error);
    return reading;
}

void logError(const QString& text) {
    qCInfo(lcPlatform).noquote() << QStringLiteral("SYMBOL ERROR: ") + text;
}
} // namespace

void SymbolLibrary::setFolder(const QString& folder) {
    for (QFuture<Reading>& reading : state().readingAhead)
        reading.waitForFinished();
    state().readingAhead.clear();
    state().folder = folder;
    // Definitions handed out earlier live on through their shared pointers; later requests read
    // from the new folder.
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
        logError(QStringLiteral("\"%1\" is no symbol name").arg(name));
        return nullptr;
    }
    // Taking the future out leaves no entry behind. result() blocks until the worker has read this
    // name, which can mean waiting for the names before it in the list.
    const Reading reading = state().readingAhead.contains(name) ? state().readingAhead.take(name).result()
                                                                : read(name, pathOf(name));
    for (const QString& error : reading.errors)
        logError(error);
    if (reading.definition)
        state().definitions.insert(name, reading.definition);
    return reading.definition;
}

// One worker reads them all, in turn: starting a worker for each would cost this thread more than
// what reading them leaves it.
void SymbolLibrary::readAhead(const QStringList& names) {
    struct Ahead {
        QString name;
        QString path;
        QPromise<Reading> reading;
    };
    auto toRead = std::make_shared<std::vector<Ahead>>();
    for (const QString& name : names) {
        if (!isValidName(name) || state().definitions.contains(name) || state().readingAhead.contains(name))
            continue;
        Ahead& ahead = toRead->emplace_back(Ahead{name, pathOf(name), {}});
        // Started here and not on the worker, because waiting on a future that is not running yet
        // would return at once. The entry made next also makes a repeated name in the list be
        // skipped.
        ahead.reading.start();
        state().readingAhead.insert(name, ahead.reading.future());
    }
    if (toRead->empty())
        return;
    BackgroundWork::run(BackgroundWork::Lane::Parallel, [toRead] {
        for (Ahead& ahead : *toRead) {
            ahead.reading.addResult(read(ahead.name, ahead.path));
            ahead.reading.finish();
        }
    });
}

// Letters, digits, "_" and "-", not first: never a path.
bool SymbolLibrary::isValidName(const QString& name) {
    const auto allowed = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-';
    };
    return !name.isEmpty() && name.front() != u'-' && std::all_of(name.cbegin(), name.cend(), allowed);
}

QString SymbolLibrary::pathOf(const QString& name) {
    return folder() + u'/' + name + QStringLiteral(".svg");
}
