#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "utilities/DownloadQueue.h"
#include "utilities/DownloadTransfer.h"
#include "utilities/LocalFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>

namespace {
const char* CHILD_ROOT = "ZUV_TEST_CHILD_ROOT";
const char* CHILD_VIDEO = "ZUV_TEST_CHILD_VIDEO";
const QString CLIP = QStringLiteral("clip1.mp4");
const QString THUMB = QStringLiteral("2024/05/thumb-wide-01.jpg");
constexpr int CHILD_WAIT_MS = 20000;

bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("left") == 4;
}
} // namespace

// A run that ends during a transfer (here: a process killed mid-way) leaves no video behind, and the
// next start removes the part file it left.
class tst_DownloadQueueRestart : public QObject {
    Q_OBJECT

private slots:
    // The killed run: started by killedMidTransfer as a process of its own, it downloads until killed.
    void transferUntilKilled() {
        if (!qEnvironmentVariableIsSet(CHILD_ROOT))
            QSKIP("runs only in the process that killedMidTransfer starts");
        FileRoots::placeUnder(qEnvironmentVariable(CHILD_ROOT));
        const QString address = qEnvironmentVariable(CHILD_VIDEO);
        DownloadQueue queue;
        queue.addEventListener(ZUVEvent::DATA_UPDATE, this, [&queue, this](Event&) {
            if (queue.DATA_LOADED > 0) {
                std::puts("RECEIVING");
                std::fflush(stdout);
                queue.removeEventListener(ZUVEvent::DATA_UPDATE, this);
            }
        });
        queue.AddToQueue(
            std::make_shared<VideoData>(QJsonObject{{"video_asset", address}, {"_thumbnail_id", THUMB}}),
            LocalFiles::videoFile(address));
        QEventLoop loop;
        QTimer::singleShot(CHILD_WAIT_MS * 3, &loop, &QEventLoop::quit);
        loop.exec();
        QFAIL("was not killed");
    }

    void killedMidTransfer() {
        ContentServerFixture server;
        QVERIFY(server.start());
        QVERIFY(server.setFault("video/" + CLIP, "throttle", 20000));
        QTemporaryDir root;
        FileRoots::placeUnder(root.path());
        QVERIFY(QDir().mkpath(LocalFiles::zuvFolder() + "/Videos") &&
                QDir().mkpath(LocalFiles::zuvFolder() + "/Thumbs"));
        const QString target = LocalFiles::videoFile(CLIP);
        const QString part = target + DownloadTransfer::PART_SUFFIX;
        const QString keptVideo = LocalFiles::videoFile("kept.mp4");
        const QString leftThumbPart = LocalFiles::thumbFile("left.jpg") + DownloadTransfer::PART_SUFFIX;
        QVERIFY(touch(keptVideo) && touch(leftThumbPart));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_ROOT, root.path());
        environment.insert(CHILD_VIDEO, server.videoStoreUrl() + CLIP);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        child.start(QCoreApplication::applicationFilePath(), {"transferUntilKilled"});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!(said += child.readAllStandardOutput()).contains("RECEIVING"))
            QVERIFY2(child.waitForReadyRead(CHILD_WAIT_MS), "the child received nothing");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 0, CHILD_WAIT_MS);
        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo::exists(part));

        DownloadQueue nextStart;
        QTRY_VERIFY(!QFileInfo::exists(part));
        QTRY_VERIFY(!QFileInfo::exists(leftThumbPart));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo::exists(keptVideo));
        QCOMPARE(nextStart.GetQueue(), 0);
    }
};

QTEST_MAIN(tst_DownloadQueueRestart)
#include "tst_DownloadQueueRestart.moc"
