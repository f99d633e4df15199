#pragma once

#include <string>

// What the application knows about its own package. The fallback stands until start-up reads the
// real values.
struct PackageInfo
{
    std::string appName = "OV";
    std::string packageName = "com.quillmark.orvane";
    std::string version = "6.6.0";
    std::string buildNumber = "2026080201";
    std::string buildSignature;

    bool operator==(const PackageInfo &) const = default;
};

namespace PackageInfoExtension {
// The User-Agent the kernel uses when the settings name none.
inline std::string ua(const PackageInfo &info)
{
    return "OV/v" + info.version + " clash-verge Platform/windows";
}
} // namespace PackageInfoExtension
