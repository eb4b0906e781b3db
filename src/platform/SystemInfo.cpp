/*
 * Builds the texts that describe the runtime and the operating system, and gives an override in
 * place of either while one is set. The overrides are globals without a lock, so they must not be
 * set while another thread reads them.
 */
#include "platform/SystemInfo.h"

#include <QSysInfo>
#include <QtGlobal>
#include <optional>

namespace {
std::optional<QString> runtimeVersionOverride;
std::optional<QString> osDescriptionOverride;
} // namespace

QString SystemInfo::runtimeVersion() {
    return runtimeVersionOverride.value_or(defaultRuntimeVersion());
}

QString SystemInfo::osDescription() {
    return osDescriptionOverride.value_or(defaultOsDescription());
}

void SystemInfo::setRuntimeVersion(const QString& text) {
    // Only a null string clears the override; an empty one that is not null is kept and returned.
    runtimeVersionOverride = text.isNull() ? std::nullopt : std::optional(text);
}

void SystemInfo::setOsDescription(const QString& text) {
    osDescriptionOverride = text.isNull() ? std::nullopt : std::optional(text);
}

QString SystemInfo::defaultRuntimeVersion() {
#if defined(Q_OS_IOS)
    const char* platformCode = "IOS";
#elif defined(Q_OS_ANDROID)
    const char* platformCode = "AND";
#elif defined(Q_OS_WIN)
    const char* platformCode = "WIN";
#elif defined(Q_OS_MACOS)
    const char* platformCode = "MAC";
#else
    const char* platformCode = "LNX";
#endif
    // qVersion() gives the version of Qt running, which can differ from the one compiled against.
    return QStringLiteral("%1 %2").arg(QLatin1String(platformCode), QLatin1String(qVersion()));
}

QString SystemInfo::defaultOsDescription() {
    return QStringLiteral("%1 %2 %3")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}
