#include "platform/FileRoots.h"
#include "utilities/LocalFiles.h"

#include <QTemporaryDir>
#include <QTest>

class tst_LocalFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { FileRoots::setStorageFolder(m_dir.filePath("storage")); }

    void theFolderAndItsFiles() {
        QCOMPARE(LocalFiles::zuvFolder(), m_dir.filePath("storage/ZUV"));
        QCOMPARE(LocalFiles::uidFile(), m_dir.filePath("storage/ZUV/uid.xml"));
        QCOMPARE(LocalFiles::databaseFile(), m_dir.filePath("storage/ZUV/zuv.db"));
        QCOMPARE(LocalFiles::packagedZuvFolder(), FileRoots::applicationFolder() + "/ZUV");
    }

    // The writer gives the address, the reader the name kept in the database, the list screen the name
    // with "%20" turned into blanks: all must reach the same file.
    void everyFormOfANameGivesTheSameFile_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::newRow("address") << "https://store.example.com/video/clip.mp4"
                                 << "clip.mp4";
        QTest::newRow("plain name") << "clip.mp4"
                                    << "clip.mp4";
        QTest::newRow("escaped blank in an address") << "https://store.example.com/video/My%20Clip.mp4"
                                                     << "My Clip.mp4";
        QTest::newRow("escaped blank in a name") << "My%20Clip.mp4"
                                                 << "My Clip.mp4";
        QTest::newRow("blank") << "My Clip.mp4"
                               << "My Clip.mp4";
        QTest::newRow("other escapes stay") << "a%2Fb%2e%2e.mp4"
                                            << "a%2Fb%2e%2e.mp4";
        QTest::newRow("dots inside a name") << "https://x/..clip..mp4"
                                            << "..clip..mp4";
    }
    void everyFormOfANameGivesTheSameFile() {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QCOMPARE(LocalFiles::fileName(given), name);
        QCOMPARE(LocalFiles::videoFile(given), m_dir.filePath("storage/ZUV/Videos/" + name));
        QCOMPARE(LocalFiles::thumbFile(given), m_dir.filePath("storage/ZUV/Thumbs/" + name));
    }

    void aNameThatWouldLeaveItsFolderIsRefused_data() {
        QTest::addColumn<QString>("given");
        QTest::newRow("none") << QString();
        QTest::newRow("empty") << "";
        QTest::newRow("address ending in a slash") << "https://store.example.com/video/";
        QTest::newRow("dot") << "https://store.example.com/video/.";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("backslash") << "..\\..\\uid.xml";
        QTest::newRow("NUL") << QString("clip.mp4") + QChar(u'\0') + ".txt";
    }
    void aNameThatWouldLeaveItsFolderIsRefused() {
        QFETCH(QString, given);
        QCOMPARE(LocalFiles::fileName(given), QString());
        QCOMPARE(LocalFiles::videoFile(given), QString());
        QCOMPARE(LocalFiles::thumbFile(given), QString());
    }
};

QTEST_GUILESS_MAIN(tst_LocalFiles)
#include "tst_LocalFiles.moc"
