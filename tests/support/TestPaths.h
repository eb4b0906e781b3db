#pragma once

// Folders of the build, for tests that start the executables or read packaged files.
namespace TestPaths {
inline constexpr const char* binDir = ZUV_BIN_DIR;
inline constexpr const char* sourceDir = ZUV_SOURCE_DIR;
inline constexpr const char* buildDir = ZUV_BUILD_DIR;
} // namespace TestPaths
