/*
 * Checks how Settings::load picks its values and what it says about the ones it can't use. Each
 * setting is looked up by itself: the command line first, then the environment, then the built-in
 * value, and a rejected value adds a problem and hands over to the next source. The table test
 * calls load() with an environment of its own, so variables set on the machine play no part.
 * Another test starts the zuv program and checks its exit code and output. The last one replaces
 * the settings shared by the process and therefore reads the built-in state first.
 */
#include "platform/Settings.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class tst_Settings : public QObject {
    Q_OBJECT
private slots:
    void commandLineWinsOverEnvironmentWinsOverBuiltIn_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QStringList>("expected"); // path, aws, probe, root, size
        // Regular expressions, one for each expected problem and in the order they are reported;
        // most give just the beginning of the text.
        QTest::addColumn<QStringList>("problems");

        const QString path = Settings::DEFAULT_PATH, aws = Settings::DEFAULT_AWS,
                      probe = Settings::DEFAULT_PROBE;
        // Ends in a slash because the path and aws addresses are refused without one.
        const QString local = "http://127.0.0.1:8080/";
        QTest::newRow("built in") << QStringList{} << QStringList{}
                                  << QStringList{path, aws, probe, "", "540x960"} << QStringList{};
        QTest::newRow("environment") << QStringList{}
                                     << QStringList{"ZUV_PATH=" + local, "ZUV_AWS=" + local + "video/",
                                                    "ZUV_PROBE=" + local + "probe", "ZUV_ROOT=/tmp/zuv",
                                                    "ZUV_SIZE=600x800"}
                                     << QStringList{local, local + "video/", local + "probe", "/tmp/zuv",
                                                    "600x800"}
                                     << QStringList{};
        // Covers both ways to give a value, "--path value" and "--aws=value", and a capital X in
        // the size, which is read like a small one.
        QTest::newRow("command line")
            << QStringList{"--path",  local,       "--aws=" + local + "v/",
                           "--probe", local + "p", "--root",
                           "/tmp/r",  "--size",    "320X480"}
            << QStringList{} << QStringList{local, local + "v/", local + "p", "/tmp/r", "320x480"}
            << QStringList{};
        // The options given here replace their own variables only: ZUV_ROOT still counts, and aws
        // and probe stay built in.
        QTest::newRow("command line over environment")
            << QStringList{"--path", local, "--size", "100x200"}
            << QStringList{"ZUV_PATH=https://other.example/", "ZUV_SIZE=600x800", "ZUV_ROOT=/tmp/env"}
            << QStringList{local, aws, probe, "/tmp/env", "100x200"} << QStringList{};
        // "big" is reported and dropped, and then 600x800 is taken from the environment as if the
        // option had not been given.
        QTest::newRow("bad command line falls back to environment")
            << QStringList{"--size", "big"} << QStringList{"ZUV_SIZE=600x800"}
            << QStringList{path, aws, probe, "", "600x800"}
            << QStringList{"^Ignoring --size \"big\": expected WxH"};
        // The first address has a scheme other than http or https, the second lacks the slash at
        // its end.
        QTest::newRow("bad environment falls back to built in")
            << QStringList{} << QStringList{"ZUV_PATH=ftp://127.0.0.1/", "ZUV_AWS=http://127.0.0.1/video"}
            << QStringList{path, aws, probe, "", "540x960"}
            << QStringList{
                   "^Ignoring ZUV_PATH \"ftp://127.0.0.1/\": expected an http or https address ending in",
                   "^Ignoring ZUV_AWS \"http://127.0.0.1/video\""};
        // An empty size is no WxH either, yet it gives no problem, since an empty variable counts
        // as not set.
        QTest::newRow("empty environment value is unset")
            << QStringList{} << QStringList{"ZUV_ROOT=", "ZUV_SIZE="}
            << QStringList{path, aws, probe, "", "540x960"} << QStringList{};
        // The path is cleaned as well as made absolute: "demo/../run" becomes "run" in the current
        // directory.
        QTest::newRow("relative root made absolute")
            << QStringList{"--root", "demo/../run"} << QStringList{}
            << QStringList{path, aws, probe, QDir::current().absoluteFilePath("run"), "540x960"}
            << QStringList{};
        // A width of 0 and a third number are both refused. With both sources used up the built-in
        // size remains, and the problem of the command line is listed first.
        QTest::newRow("sizes that are not WxH")
            << QStringList{"--size", "0x960"} << QStringList{"ZUV_SIZE=540x960x2"}
            << QStringList{path, aws, probe, "", "540x960"}
            << QStringList{"^Ignoring --size \"0x960\"", "^Ignoring ZUV_SIZE \"540x960x2\""};
        // Three slashes in a row leave the host empty, although the scheme is right.
        QTest::newRow("probe without a host")
            << QStringList{"--probe", "http:///probe"} << QStringList{}
            << QStringList{path, aws, probe, "", "540x960"}
            << QStringList{"^Ignoring --probe \"http:///probe\": expected an http or https address"};
        // An unknown option doesn't end the reading: the size after it still counts, and the stray
        // word gets a problem of its own.
        QTest::newRow("unknown option and stray argument")
            << QStringList{"--bogus", "--size", "300x400", "stray"} << QStringList{}
            << QStringList{path, aws, probe, "", "300x400"}
            << QStringList{"^Unknown option 'bogus'\\.$", "^Ignoring argument \"stray\""};
        QTest::newRow("missing value")
            << QStringList{"--path"} << QStringList{"ZUV_PATH=" + local}
            << QStringList{local, aws, probe, "", "540x960"} << QStringList{"^Missing value after '--path'"};
    }
    void commandLineWinsOverEnvironmentWinsOverBuiltIn() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, problems);
        QProcessEnvironment environment;
        // Splits at the first "=" and keeps later ones in the value; "ZUV_ROOT=" gives the name
        // with an empty value.
        for (const QString& entry : env)
            environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
        // The list begins with the program name, as the arguments of a process do.
        const Settings settings = Settings::load(QStringList{"zuv"} + args, environment);
        const QSize size = settings.windowSize();
        // The five values are put in the order of the "expected" column and compared at once, so a
        // failure can show a mix-up between them.
        QCOMPARE(QStringList({settings.path(), settings.aws(), settings.probe(), settings.root(),
                              QString("%1x%2").arg(size.width()).arg(size.height())}),
                 expected);
        // Comes before the loop, which reads both lists by the same index.
        QCOMPARE(settings.problems().size(), problems.size());
        for (qsizetype i = 0; i < problems.size(); ++i)
            QVERIFY2(settings.problems().at(i).contains(QRegularExpression(problems.at(i))),
                     qPrintable(settings.problems().at(i)));
        QVERIFY(!settings.helpRequested());
    }

    void theAppAnswersHelpAndRefusesWhatItCannotUse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: zuv [options]";
        // load() would go on with the next source here, but the program stops with exit code 2 and
        // explains itself on standard error.
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "zuv: Unknown option 'bogus'.";
        QTest::newRow("bad value") << QStringList{"--size", "big"} << 2 << "zuv: Ignoring --size \"big\"";
    }
    void theAppAnswersHelpAndRefusesWhatItCannotUse() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QProcess app;
        // A default-made environment is empty, so the program doesn't inherit ZUV_ variables from
        // the test run.
        app.setProcessEnvironment(QProcessEnvironment());
        app.start(QStringLiteral(ZUV_BIN_DIR "/zuv"), args);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), exitCode);
        // Help is expected on standard output and refusals on standard error, so the exit code
        // decides which one is read.
        const QString printed =
            QString::fromLocal8Bit(exitCode == 0 ? app.readAllStandardOutput() : app.readAllStandardError());
        // Checks the very beginning, so nothing may be printed ahead of the message.
        QVERIFY2(printed.startsWith(output), qPrintable(printed));
        // The list of options is printed after a refusal too, not just for --help.
        QVERIFY(printed.contains(QStringLiteral("--path URL")));
    }

    void currentIsBuiltInUntilSet() {
        // Works because no earlier test calls setCurrent(); the others use the object that load()
        // returns.
        QCOMPARE(Settings::current().path(), Settings::DEFAULT_PATH);
        QProcessEnvironment env;
        env.insert("ZUV_PROBE", "http://127.0.0.1:9/probe");
        // Lasts for the rest of the process, so a test that needs the built-in settings must not
        // follow this one.
        Settings::setCurrent(Settings::load({"zuv"}, env));
        QCOMPARE(Settings::current().probe(), "http://127.0.0.1:9/probe");
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_Settings.moc"
