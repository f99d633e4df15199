/*
 * Builds the application's package record from the compiled-in version strings and the running
 * executable's file times. loadPackageInfo tries the richest source first and steps down: strings
 * with times, strings alone, then the fixed record, logging each failure. Within one source, a
 * blank string is replaced by its default without affecting the other fields.
 */
#include "package_info.h"

#include <filesystem>
#include <initializer_list>

#include <QDateTime>
#include <QFileInfo>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "common/string_extension.h"
#include "package_version.h"

namespace {

// The first entry that is present and not blank once trimmed, trimmed.
std::string firstNonEmpty(std::initializer_list<std::optional<std::string>> candidates)
{
    // When no entry qualifies the result is an empty string, so callers put the default last.
    for (const auto &candidate : candidates) {
        if (!candidate)
            continue;
        std::string text = StringExtension::trimAsciiWhitespace(*candidate);
        if (!text.empty())
            return text;
    }
    return {};
}

PackageInfo::Time toTime(const QDateTime &when)
{
    return PackageInfo::Time(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

} // namespace

PackageInfo fallbackPackageInfo()
{
    return PackageInfo{};
}

PackageInfo packageInfoFromVersionStrings(const VersionStrings &strings)
{
    const PackageInfo fallback;
    std::optional<std::string> versionPart;
    std::optional<std::string> buildPart;
    const std::string &product = strings.productVersion;
    const std::size_t firstPlus = product.find('+');
    // With "1.2.3+45+x" the version is 1.2.3 and the build number 45. Without a plus sign substr
    // takes the whole text as the version, and buildPart stays unset so that the default applies.
    versionPart = product.substr(0, firstPlus);
    if (firstPlus != std::string::npos) {
        const std::size_t secondPlus = product.find('+', firstPlus + 1);
        buildPart = product.substr(firstPlus + 1,
                                   secondPlus == std::string::npos ? std::string::npos : secondPlus - firstPlus - 1);
    }
    PackageInfo info;
    info.version = firstNonEmpty({versionPart, fallback.version});
    info.buildNumber = firstNonEmpty({buildPart, fallback.buildNumber});
    info.appName = firstNonEmpty({strings.productName, fallback.appName});
    info.packageName = firstNonEmpty({strings.internalName, fallback.packageName});
    return info;
}

VersionStrings compiledVersionStrings()
{
    return {ORVANE_PRODUCT_NAME, ORVANE_INTERNAL_NAME, ORVANE_PRODUCT_VERSION};
}

PackageInfo packageInfoFromExecutable(const std::string &path, const VersionStrings &strings)
{
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists() || !file.isFile())
        throw AppError("No executable at " + path);
    PackageInfo info = packageInfoFromVersionStrings(strings);
    // Not every file system records a creation time; the last status change is the nearest.
    QDateTime created = file.birthTime();
    if (!created.isValid())
        created = file.metadataChangeTime();
    // Stays absent when the file system gives neither time.
    if (created.isValid())
        info.installTime = toTime(created);
    info.updateTime = toTime(file.lastModified());
    return info;
}

QCoro::Task<PackageInfo> loadPackageInfo()
{
    try {
        // Evaluated inside the try, so a missing executable ends in the handler below and not in
        // the caller's co_await. Nothing here is awaited, so the task is complete as soon as the
        // call returns.
        co_return packageInfoFromExecutable(appPath().safeResolvedExecutable().toStdString(), compiledVersionStrings());
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Package info (safe path) failed: ") + error.what());
    }
    try {
        co_return packageInfoFromVersionStrings(compiledVersionStrings());
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Package info failed, using the fallback: ") + error.what());
    }
    co_return fallbackPackageInfo();
}
