/*
 * Loads XML files through XMLUtil and checks which file a name leads to, when "Xml_Loaded" is
 * raised and what stays in XMLUtil::myXML. The document and the listeners belong to XMLUtil itself
 * and not to an object, so they carry over from one test to the next. Each test therefore
 * registers a Listener of its own, which takes itself off again, and runs the event loop until the
 * load has ended. Failed loads raise no event, so those tests wait for a log line instead.
 */
#include "LogCapture.h"
#include "TestFiles.h"
#include "platform/FileRoots.h"
#include "utilities/XMLUtil.h"
#include "utilities/XMLUtilityEvent.h"
#include "utilities/XmlParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
// Counts "Xml_Loaded" and keeps the root's name of the document at each one.
struct Listener {
    QStringList roots;
    Listener() {
        XMLUtil::addEventListener(XMLUtilityEvent::XML_LOADED, this,
                                  [this](Event&) { roots << XMLUtil::myXML.documentElement().tagName(); });
    }
    // The registered lambda holds this object's address, so it must be gone before the object is.
    ~Listener() { XMLUtil::removeEventListener(XMLUtilityEvent::XML_LOADED, this); }
};

// Gives a late or second event the chance to arrive before a test claims that none came. Three
// passes also reach events queued while an earlier pass ran.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

class tst_XMLUtil : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        // The application folder is a subfolder, which leaves room beside it for a file that "../"
        // would climb to.
        FileRoots::setApplicationFolder(m_folder.filePath("data"));
        put(m_folder.filePath("data/terms.xml"), "<zuv>\n  <terms>  Use it well.  </terms>\n</zuv>\n");
    }

    void aPlainNameIsAFileOfTheApplicationFolder() {
        Listener listener;
        XMLUtil::LoadMXL("terms.xml");
        QVERIFY(listener.roots.isEmpty()); // never during the call
        QTRY_COMPARE(listener.roots, QStringList{"zuv"});
        QCOMPARE(XMLUtil::myXML.documentElement().firstChildElement("terms").text(), QString("Use it well."));
    }

    // The event comes from the event loop and not from within LoadMXL, so a listener added before
    // control returns there still hears it.
    void aListenerMayRegisterRightAfterTheCall() {
        XMLUtil::LoadMXL("terms.xml");
        Listener listener;
        QTRY_COMPARE(listener.roots, QStringList{"zuv"});
    }

    void fileAddressesAndAbsolutePaths_data() {
        QTest::addColumn<bool>("asFileAddress");
        QTest::newRow("file address") << true;
        QTest::newRow("absolute path") << false;
    }
    void fileAddressesAndAbsolutePaths() {
        QFETCH(bool, asFileAddress);
        QTemporaryDir storage;
        const QString path = storage.filePath("ZUV/uid.xml");
        QVERIFY(QDir().mkpath(storage.filePath("ZUV")));
        put(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?><data><uid>1700000000000</uid></data>");
        Listener listener;
        // Both forms name the same file outside the application folder: a full address or path is
        // taken as it stands, unlike a plain name.
        XMLUtil::LoadMXL(asFileAddress ? QUrl::fromLocalFile(path).toString() : path);
        QTRY_COMPARE(listener.roots, QStringList{"data"});
        QCOMPARE(XMLUtil::myXML.documentElement().firstChildElement("uid").text(), QString("1700000000000"));
    }

    // A plain name never leaves the application folder, even when the file it climbs to exists.
    void anUnreadableFileRaisesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.xml";
        QTest::newRow("outside the application folder") << "../outside.xml";
    }
    void anUnreadableFileRaisesNothing() {
        QFETCH(QString, name);
        put(m_folder.filePath("outside.xml"), "<outside/>");
        Listener listener;
        LogCapture log;
        XMLUtil::LoadMXL(name);
        QTRY_COMPARE(log.count("Could not read the XML"), 1);
        settle();
        QVERIFY(listener.roots.isEmpty());
        QCOMPARE(log.lines().first(), "LOADING: " + name);
    }

    void markupThatDoesNotParseRaisesNothing() {
        put(m_folder.filePath("data/broken.xml"), "<a><b></a>");
        Listener listener;
        // A good document is loaded first, so that the check after the failure can tell a kept
        // document from an emptied one.
        XMLUtil::LoadMXL("terms.xml");
        QTRY_COMPARE(listener.roots.size(), 1);
        listener.roots.clear();
        // Capturing starts only now, so the log lines of the good load are not among the three
        // counted below.
        LogCapture log;
        XMLUtil::LoadMXL("broken.xml");
        QTRY_COMPARE(log.count("Could not parse the XML"), 1);
        settle();
        QVERIFY(listener.roots.isEmpty());
        QCOMPARE(XMLUtil::myXML.documentElement().tagName(), QString("zuv"));
        QCOMPARE(log.lines().size(), 3); // the loading line, the failure and the parser's message
    }

    void anEmptyFileIsADocumentWithoutElements() {
        put(m_folder.filePath("data/empty.xml"), "");
        Listener listener;
        XMLUtil::LoadMXL("empty.xml");
        // The root of an empty document has an empty name, so the event is recorded as one empty
        // string and the size is what tells.
        QTRY_COMPARE(listener.roots.size(), 1);
        QVERIFY(XMLUtil::myXML.documentElement().isNull());
    }

    void aLaterLoadReplacesOneStillUnderWay() {
        put(m_folder.filePath("data/contact.xml"), "<contact/>");
        Listener listener;
        XMLUtil::LoadMXL("terms.xml");
        // The event loop has not run since the first call, so "terms.xml" has not been reported
        // yet and its event must never come.
        XMLUtil::LoadMXL("contact.xml");
        QTRY_COMPARE(listener.roots, QStringList{"contact"});
        settle();
        QCOMPARE(listener.roots, QStringList{"contact"});
    }
};

QTEST_GUILESS_MAIN(tst_XMLUtil)
#include "tst_XMLUtil.moc"
