/*
 * Builds the settings of a run from the command line and the environment. load parses the
 * arguments, then has Choice pick one text for each setting; where nothing usable was given, the
 * built-in default stays. Parser errors, stray arguments and refused values gather in the result's
 * own problems list, so bad input does not stop the loading. load only returns its result:
 * current() gives it out after a separate call of setCurrent.
 */
#include "platform/Settings.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <functional>

namespace {
constexpr int MAX_WINDOW_SIDE = 16384;

bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

bool isBaseAddress(const QString& text) {
    return isWebAddress(text) && text.endsWith('/');
}

QSize parseSize(const QString& text) {
    // At most five digits a side keeps toInt far from overflow; MAX_WINDOW_SIDE does the real
    // limiting. "540x960" gives 540 by 960, while "0x960" and "20000x100" match the pattern but
    // fail the range check.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    const bool sensible = size.width() > 0 && size.height() > 0 && size.width() <= MAX_WINDOW_SIDE &&
                          size.height() <= MAX_WINDOW_SIDE;
    // A default QSize is -1 by -1 and so not valid, which is what load tests for.
    return sensible ? size : QSize();
}

// One setting as given: the command line's value if valid, else the environment's if valid, else
// none. Each value given that is not valid is reported.
class Choice {
public:
    Choice(const QCommandLineParser& parser, const QProcessEnvironment& env, QStringList& problems)
        : m_parser(parser), m_env(env), m_problems(problems) {}

    QString value(const QString& option, const QString& variable, const QString& expected,
                  const std::function<bool(const QString&)>& isValid) const {
        // An option without its value has been reported by the parser already.
        if (!m_parser.values(option).isEmpty()) {
            // Of an option given more than once, the last value counts.
            const QString given = m_parser.value(option);
            if (isValid(given))
                return given;
            reject("--" + option, given, expected);
        }
        // An empty variable counts as not set and is passed over without a report; an empty option
        // value, as in "--root=", goes through isValid like any other.
        const QString fromEnv = m_env.value(variable);
        if (!fromEnv.isEmpty()) {
            if (isValid(fromEnv))
                return fromEnv;
            reject(variable, fromEnv, expected);
        }
        return {};
    }

private:
    void reject(const QString& name, const QString& value, const QString& expected) const {
        m_problems << QStringLiteral("Ignoring %1 \"%2\": expected %3").arg(name, value, expected);
    }

    const QCommandLineParser& m_parser;
    const QProcessEnvironment& m_env;
    // Refers to the caller's list, so a refused value lands directly in the settings being built.
    // The parser, the environment and the list must all outlive the Choice.
    QStringList& m_problems;
};

const QString USAGE =
    QStringLiteral("Usage: zuv [options]\n"
                   "  --path URL    content server base URL, ending in \"/\" (ZUV_PATH)\n"
                   "  --aws URL     default video store base URL, ending in \"/\" (ZUV_AWS)\n"
                   "  --probe URL   reachability probe address (ZUV_PROBE)\n"
                   "  --root DIR    folder for the storage and cache folders (ZUV_ROOT)\n"
                   "  --size WxH    window size, such as 540x960 (ZUV_SIZE)\n"
                   "  --help        print this and exit\n"
                   "The command line wins over the environment.\n");

Settings& currentSettings() {
    // Created at first use, with the built-in values. setCurrent assigns to this same object, so a
    // reference got earlier from current() shows the new values.
    static Settings settings;
    return settings;
}
} // namespace

Settings Settings::load(const QStringList& args, const QProcessEnvironment& env) {
    QCommandLineParser parser;
    // Lets "-path" mean "--path"; by default the parser would read it as the four short options p,
    // a, t and h, the last of which asks for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({{"path", "Content server base URL.", "URL"},
                       {"aws", "Default video store base URL.", "URL"},
                       {"probe", "Reachability probe URL.", "URL"},
                       {"root", "Folder for the storage and cache folders.", "DIR"},
                       {"size", "Window size.", "WxH"},
                       {{"help", "h"}, "Print the options and exit."}});
    Settings settings;
    // parse returns false on an error, where process would end the program, so the options that
    // were understood still take effect.
    if (!parser.parse(args))
        settings.m_problems << parser.errorText();
    for (const QString& extra : parser.positionalArguments())
        settings.m_problems << QStringLiteral("Ignoring argument \"%1\"").arg(extra);
    settings.m_helpRequested = parser.isSet("help");

    const Choice choice(parser, env, settings.m_problems);
    const QString baseAddress = QStringLiteral("an http or https address ending in \"/\"");
    if (QString path = choice.value("path", "ZUV_PATH", baseAddress, isBaseAddress); !path.isEmpty())
        settings.m_path = path;
    if (QString aws = choice.value("aws", "ZUV_AWS", baseAddress, isBaseAddress); !aws.isEmpty())
        settings.m_aws = aws;
    if (QString probe = choice.value("probe", "ZUV_PROBE", "an http or https address", isWebAddress);
        !probe.isEmpty())
        settings.m_probe = probe;
    // A relative folder is fixed against the current directory now, so a later change of directory
    // does not move it: "../data" given in /srv/app becomes /srv/data.
    if (QString root =
            choice.value("root", "ZUV_ROOT", "a folder", [](const QString& v) { return !v.isEmpty(); });
        !root.isEmpty())
        settings.m_root = QDir::cleanPath(QDir::current().absoluteFilePath(root));
    if (QString size = choice.value("size", "ZUV_SIZE", "WxH, such as 540x960",
                                    [](const QString& v) { return parseSize(v).isValid(); });
        !size.isEmpty())
        settings.m_windowSize = parseSize(size);
    return settings;
}

const QString& Settings::usage() {
    return USAGE;
}

const Settings& Settings::current() {
    return currentSettings();
}

void Settings::setCurrent(const Settings& settings) {
    currentSettings() = settings;
}
