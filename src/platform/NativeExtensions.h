#pragma once

// The native device-extension core, which the share sheet and the device volume need started first.
// A desktop has no such core: starting it only records and logs the start.
class NativeExtensions {
public:
    NativeExtensions() = delete;

    static void startCore();
    static bool isCoreStarted();
};
