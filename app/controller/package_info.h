#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

// What the application knows about its own package. The fallback stands until start-up reads the
// real values.
struct PackageInfo
{
    using Time = std::chrono::system_clock::time_point;

    std::string appName = "OV";
    std::string packageName = "com.quillmark.orvane";
    std::string version = "6.6.0";
    std::string buildNumber = "2026080201";
    std::string buildSignature;
    // When the executable was created and last written; absent in the fallback.
    std::optional<Time> installTime;
    std::optional<Time> updateTime;

    bool operator==(const PackageInfo &) const = default;
};

// The three strings of an executable's version block that the package information is read from.
struct VersionStrings
{
    std::string productName;
    std::string internalName;
    std::string productVersion; // "<version>+<build number>"
};

PackageInfo fallbackPackageInfo();

// Version up to the first "+", build number between the first and any second "+", each part
// stripped and falling back to the default when blank. Times are left absent.
PackageInfo packageInfoFromVersionStrings(const VersionStrings &strings);

// The version block this build was compiled with (the same values the Windows host carries in
// its version resource).
VersionStrings compiledVersionStrings();

// The package information of the executable at `path`: `strings` plus the file's creation and
// last-write times. Throws when the file does not exist.
PackageInfo packageInfoFromExecutable(const std::string &path, const VersionStrings &strings);

// Reads the running host's package information; never throws: anything unreadable falls back to
// the compiled-in strings without times, and from there to the fixed record.
QCoro::Task<PackageInfo> loadPackageInfo();

namespace PackageInfoExtension {
// The User-Agent the kernel uses when the settings name none. The short name is fixed, whatever
// the record's application name.
inline std::string ua(const PackageInfo &info)
{
    return "OV/v" + info.version + " clash-verge Platform/windows";
}
} // namespace PackageInfoExtension
