/*
 * Checks file operations, and the folder roots they work under, against real files in a temporary
 * directory. Before each test, init makes a fresh directory and points the application, storage
 * and cache folders into it; these settings live outside the test object, so they have to be set
 * again every time. Tests prepare files, run an operation and read the result back, and for
 * failures they also look at the error text and at what was left on disk. The asynchronous calls
 * answer through the event loop, which runs only while a test waits in a QTRY macro.
 */
#include "SmallVolume.h"
#include "TestFiles.h"
#include "platform/FileOps.h"
#include "platform/FileRoots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

namespace {
// Hidden entries are listed too, so a leftover temporary file with a dotted name would show up.
// Sorting by name lets the result be compared with a fixed list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

class tst_FileOps : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_app;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }

private slots:
    void init() {
        // Replacing the old QTemporaryDir destroys it, which also deletes its folder and files, so
        // nothing carries over between tests or data rows.
        m_dir = std::make_unique<QTemporaryDir>();
        m_app = path("app");
        FileRoots::setApplicationFolder(m_app);
        FileRoots::placeUnder(m_dir->path());
    }

    void rootsFollowTheirOverrides() {
        QCOMPARE(FileRoots::storageFolder(), path("storage"));
        QCOMPARE(FileRoots::cacheFolder(), path("cache"));
        QCOMPARE(FileRoots::applicationPath("ZUV/uid.xml"), path("app/ZUV/uid.xml"));
        // An empty base drops the override. The default location depends on the machine, so the
        // test asks only that it differs and is not empty.
        FileRoots::placeUnder({});
        QVERIFY(FileRoots::storageFolder() != path("storage"));
        QVERIFY(!FileRoots::storageFolder().isEmpty());
    }

    // The expected column is relative to the temporary directory; an empty value means the path
    // must be refused.
    void pathsStayInsideTheirRoot_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "ZUV/Videos/a.mp4"
                               << "storage/ZUV/Videos/a.mp4";
        // Parent steps are accepted while the result stays inside: Thumbs/.. cancels out, leaving
        // ZUV/uid.xml.
        QTest::newRow("dot parts inside") << "ZUV/./Thumbs/../uid.xml"
                                          << "storage/ZUV/uid.xml";
        QTest::newRow("the root") << ""
                                  << "storage";
        // The first .. returns from ZUV to the root and the second leaves it, ending in the cache
        // folder next door.
        QTest::newRow("climbs out") << "ZUV/../../cache/x"
                                    << "";
        // The resolved path begins with the same text as the storage root, so a prefix test that
        // ignored the separator would let it through.
        QTest::newRow("sibling prefix") << "../storage2/x"
                                        << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
    }
    void pathsStayInsideTheirRoot() {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QCOMPARE(FileRoots::storagePath(relative), expected.isEmpty() ? QString() : path(expected));
    }

    void copyOnlyMissingNeverOverwrites() {
        put(path("src/keep.txt"), "packaged");
        put(path("src/new.txt"), "packaged new");
        // The explicit length keeps the leading zero byte; from the literal alone the array would
        // come out empty.
        put(path("src/sub/deep.bin"), QByteArray("\0\1\2", 3));
        // Holds no file, so it reaches dst only if folders are copied in their own right.
        QDir().mkpath(path("src/empty"));
        put(path("dst/keep.txt"), "user's own");
        put(path("dst/other.txt"), "untouched");

        QString error;
        QVERIFY2(FileOps::copyFolder(path("src"), path("dst"), FileOps::CopyMode::OnlyMissing, &error),
                 qPrintable(error));
        QCOMPARE(contentOf(path("dst/keep.txt")), "user's own");
        QCOMPARE(contentOf(path("dst/new.txt")), "packaged new");
        QCOMPARE(contentOf(path("dst/sub/deep.bin")), QByteArray("\0\1\2", 3));
        QCOMPARE(contentOf(path("dst/other.txt")), "untouched");
        QVERIFY(QFileInfo(path("dst/empty")).isDir());

        // The second run replaces keep.txt, while other.txt, which src does not have, stays:
        // overwriting merges into the target and does not mirror the source.
        QVERIFY(FileOps::copyFolder(path("src"), path("dst"), FileOps::CopyMode::Overwrite));
        QCOMPARE(contentOf(path("dst/keep.txt")), "packaged");
        QCOMPARE(entriesOf(path("dst")), QStringList({"empty", "keep.txt", "new.txt", "other.txt", "sub"}));
    }

    void copyRefusesBadFolders_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("missing source") << "nothing"
                                        << "dst";
        // A copy into its own subfolder could keep meeting the files it has just written.
        QTest::newRow("into itself") << "src"
                                     << "src/inner";
        QTest::newRow("into the application folder") << "src"
                                                     << "app/ZUV";
    }
    void copyRefusesBadFolders() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        put(path("src/a.txt"), "a");
        QString error;
        QVERIFY(!FileOps::copyFolder(path(from), path(to), FileOps::CopyMode::Overwrite, &error));
        QVERIFY(!error.isEmpty());
        // The refusal must come before the target folder is created, so a rejected copy leaves no
        // trace.
        QVERIFY(!QFileInfo::exists(path(to)));
    }

    void writeReplacesWholeAndLeavesNoTemporaryFile() {
        const QString file = path("storage/ZUV/uid.xml");
        put(file, "old content that is longer than the new");
        // The length is passed because a zero byte inside would otherwise end the array. Carriage
        // returns and the tab must come back unchanged as well.
        QByteArray content("<data>\r\t  <uid>1</uid>\r</data>\0end", 33);
        QVERIFY(FileOps::write(file, content));
        QCOMPARE(contentOf(file), content);
        QCOMPARE(entriesOf(path("storage/ZUV")), QStringList{"uid.xml"});

        // The folders on the way do not exist yet, so the write has to create them; empty content
        // is still a successful write.
        QVERIFY(FileOps::write(path("cache/cache/a/b.jpg"), QByteArray()));
        QCOMPARE(contentOf(path("cache/cache/a/b.jpg")), QByteArray());
    }

    void failedWriteSaysWhy() {
        // A plain file sits where the parent folder should be, so the write fails whatever
        // permissions the test runs with.
        put(path("storage/blocker"), "a file where a folder should be");
        QString error;
        QVERIFY(!FileOps::write(path("storage/blocker/x.jpg"), "x", &error));
        QVERIFY2(error.contains(path("storage/blocker")), qPrintable(error));
        QCOMPARE(contentOf(path("storage/blocker")), "a file where a folder should be");
    }

    // On a full disk a small write is only buffered, and reported as stored unless flushed and counted:
    // every write that does not fit fails and leaves what was there.
    void aFullDiskFailsTheWriteAndKeepsWhatWasThere_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a small new file") << "write";
        QTest::newRow("a small file replaced") << "replace";
        QTest::newRow("a file copied") << "copy";
    }
    void aFullDiskFailsTheWriteAndKeepsWhatWasThere() {
        QFETCH(QString, how);
        // The volume has 8192 bytes and kept.bin takes 4096, so 6000 more cannot fit. Replacing
        // kept.bin fails too, although 6000 alone would fit, because the old content has to
        // survive until the new one is complete.
        SmallVolume volume(8 * 1024);
        // Not every machine can mount such a volume; the row is then skipped instead of failing.
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        const QString kept = volume.filePath("kept.bin");
        QVERIFY(FileOps::write(kept, QByteArray(4096, 'k')));
        const QString target = volume.filePath(how == "replace" ? "kept.bin" : "new.bin");
        const QByteArray content(6000, 'n');

        QString error;
        if (how == "copy") {
            // The source lies outside the small volume, so only the target runs out of space.
            put(path("src/new.bin"), content);
            QVERIFY(!FileOps::copyFolder(path("src"), volume.path(), FileOps::CopyMode::OnlyMissing, &error));
        } else {
            QVERIFY(!FileOps::write(target, content, &error));
        }
        QVERIFY2(error.contains(target), qPrintable(error));
        QCOMPARE(contentOf(kept), QByteArray(4096, 'k'));
        // Holds for all three rows: neither a partial new.bin nor a temporary file may remain.
        QCOMPARE(entriesOf(volume.path()), QStringList{"kept.bin"});
    }

    void applicationFolderIsReadOnly() {
        put(path("app/ZUV/uid.xml"), "template");
        QString error;
        QVERIFY(!FileOps::write(path("app/ZUV/uid.xml"), "x", &error));
        QVERIFY(error.contains("read only"));
        QVERIFY(!FileOps::remove(path("app/ZUV")));
        // The root itself is protected, as well as what lies under it.
        QVERIFY(!FileOps::remove(path("app")));
        QCOMPARE(contentOf(path("app/ZUV/uid.xml")), "template");
        QByteArray data;
        QVERIFY(FileOps::read(path("app/ZUV/uid.xml"), data));
    }

    void readAndRemove() {
        put(path("storage/ZUV/Videos/a.mp4"), "video");
        put(path("storage/ZUV/Thumbs/a.jpg"), "thumb");
        QByteArray data;
        QVERIFY(FileOps::read(path("storage/ZUV/Videos/a.mp4"), data));
        QCOMPARE(data, "video");

        QVERIFY(FileOps::remove(path("storage/ZUV/Videos/a.mp4")));
        QVERIFY(!FileOps::exists(path("storage/ZUV/Videos/a.mp4")));
        // Thumbs/a.jpg is still inside, so this removal has to take a whole tree, where the one
        // above took a single file.
        QVERIFY(FileOps::remove(path("storage/ZUV")));
        QVERIFY(!FileOps::exists(path("storage/ZUV")));

        QString error;
        QVERIFY(!FileOps::read(path("storage/ZUV/Videos/a.mp4"), data, &error));
        QVERIFY(error.contains("a.mp4"));
        QCOMPARE(data, "video"); // untouched by a failed read
        QVERIFY(!FileOps::remove(path("storage/ZUV"), &error));
        QVERIFY(error.contains("no such"));
        // QDir reads an empty path as the current directory, so a removal that accepted one could
        // delete the wrong tree.
        QVERIFY(!FileOps::remove({}));
        QVERIFY(!FileOps::exists({}));
    }

    void freeSpaceOfTheStorageFolder() {
        // The storage folder does not exist yet: its volume is still known.
        QVERIFY(!QFileInfo::exists(FileRoots::storageFolder()));
        QVERIFY(FileOps::storageFreeSpace() > 0);
    }

    void asyncAnswersComeLaterOnTheCallersThread() {
        QObject context;
        QStringList log;
        bool returned = false;
        // The flag turns true only after the last request below, so a callback run inside its own
        // call fails here. A failed check returns from this lambda before logging, which also
        // leaves the list short.
        auto check = [&](const QString& what) {
            QVERIFY2(returned, qPrintable(what + " answered during its call"));
            QCOMPARE(QThread::currentThread(), context.thread());
            log << what;
        };
        const QString file = path("storage/ZUV/uid.xml");
        // The requests build on one another: the read needs the written file, and the copy needs
        // the folder before it is removed. The expected list therefore holds only if they are
        // carried out in the order they were made.
        FileOps::writeAsync(file, "first", &context, [&](bool ok, const QString&) {
            check("write");
            QVERIFY(ok);
        });
        FileOps::readAsync(file, &context, [&](bool ok, const QByteArray& data, const QString&) {
            check("read " + data);
            QVERIFY(ok);
        });
        FileOps::existsAsync(file, &context, [&](bool found) { check(found ? "exists" : "missing"); });
        FileOps::copyFolderAsync(path("storage/ZUV"), path("storage/copy"), FileOps::CopyMode::OnlyMissing,
                                 &context,
                                 [&](bool ok, const QString&) { check(ok ? "copied" : "not copied"); });
        FileOps::removeAsync(path("storage/ZUV"), &context,
                             [&](bool ok, const QString&) { check(ok ? "removed" : "not removed"); });
        // The folder is already gone, so this must fail. The expected error is shortened to "none"
        // to keep paths out of the comparison, while any other error appears in full.
        FileOps::removeAsync(path("storage/ZUV"), &context, [&](bool ok, const QString& error) {
            check(ok ? "removed twice"
                     : "not removed: " + QString(error.contains("no such") ? "none" : error));
        });
        FileOps::storageFreeSpaceAsync(&context,
                                       [&](qint64 bytes) { check(bytes > 0 ? "space" : "no space"); });
        returned = true;

        // Runs the event loop until all seven answers have arrived or the wait times out.
        QTRY_COMPARE(log.size(), 7);
        QCOMPARE(log, QStringList({"write", "read first", "exists", "copied", "removed", "not removed: none",
                                   "space"}));
        QCOMPARE(contentOf(path("storage/copy/uid.xml")), "first");
    }

    void noAnswerOnceTheContextIsGone() {
        bool answered = false;
        auto context = std::make_unique<QObject>();
        FileOps::writeAsync(path("storage/a.txt"), "a", context.get(),
                            [&](bool, const QString&) { answered = true; });
        // The event loop has not run since the request, so no answer can have been delivered yet.
        // Destroying the context must drop the answer but not the write.
        context.reset();
        QObject later;
        bool laterAnswered = false;
        // Serves as a marker: it was requested after the write, and it sets the flag only if the
        // file is found.
        FileOps::existsAsync(path("storage/a.txt"), &later, [&](bool found) { laterAnswered = found; });
        QTRY_VERIFY(laterAnswered); // the write still happened, and came first
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(tst_FileOps)
#include "tst_FileOps.moc"
