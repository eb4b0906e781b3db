#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

// The built-in settings, which development, tests and the demo may replace:
//
//   setting        command line    environment
//   PATH           --path URL      ZUV_PATH
//   AWS            --aws URL       ZUV_AWS
//   probe address  --probe URL     ZUV_PROBE
//   file roots     --root DIR      ZUV_ROOT    (storage in DIR/storage, cache in DIR/cache)
//   window size    --size WxH      ZUV_SIZE
//
// The command line wins over the environment. A value that is not valid is ignored, as if it had not
// been given, and named in problems(); so is an unknown option or a stray argument.
class Settings {
public:
    static inline const QString DEFAULT_PATH = QStringLiteral("https://content.zuv.example/");
    static inline const QString DEFAULT_AWS = QStringLiteral("https://content.zuv.example/video/");
    static inline const QString DEFAULT_PROBE = QStringLiteral("https://content.zuv.example/probe");
    static constexpr QSize DEFAULT_WINDOW_SIZE{540, 960};

    // args as QCoreApplication::arguments() gives them, the program first.
    static Settings load(const QStringList& args, const QProcessEnvironment& env);

    // The settings of this run; the built-in ones until set.
    static const Settings& current();
    // The options and their variables, for --help and for a command line with problems.
    static const QString& usage();
    static void setCurrent(const Settings& settings);

    // Content server base URL, ending in "/".
    const QString& path() const { return m_path; }
    // Default video store base URL, ending in "/".
    const QString& aws() const { return m_aws; }
    const QString& probe() const { return m_probe; }
    // The folder holding the storage and cache folders; empty for the platform's own folders.
    const QString& root() const { return m_root; }
    QSize windowSize() const { return m_windowSize; }
    // What was given that could not be used, one text each.
    const QStringList& problems() const { return m_problems; }
    bool helpRequested() const { return m_helpRequested; }

private:
    QString m_path = DEFAULT_PATH;
    QString m_aws = DEFAULT_AWS;
    QString m_probe = DEFAULT_PROBE;
    QString m_root;
    QSize m_windowSize = DEFAULT_WINDOW_SIZE;
    QStringList m_problems;
    bool m_helpRequested = false;
};
