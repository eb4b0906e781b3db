#pragma once

#include <QString>

// The runtime's version text (it begins with a platform code: "IOS", "AND", or a desktop code) and the
// operating system's description. Both can be replaced, so the phone branches run on a desktop.
class SystemInfo {
public:
    SystemInfo() = delete;

    static QString runtimeVersion();
    static QString osDescription();
    // A null text gives back the platform's own.
    static void setRuntimeVersion(const QString& text);
    static void setOsDescription(const QString& text);

private:
    static QString defaultRuntimeVersion();
    static QString defaultOsDescription();
};
