/*
 * Fills a home directory with geodata files from an asset folder. initGeo finds both folders and
 * hands them to copyMissing, which walks the table from files() and reads an absent file through
 * loadAsset. loadAsset throws when no candidate opens, and copyMissing turns that into a log line,
 * so a copying failure does not reach initGeo's caller.
 */
#include "geo_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "common/file_ext.h"

namespace GeoData {

const std::vector<GeoFile> &files()
{
    static const std::vector<GeoFile> list{
        {QStringLiteral("GEOIP.metadb"), {QStringLiteral("assets/data/GEOIP.metadb"), QStringLiteral("assets/data/geoip.metadb")}},
        {QStringLiteral("GEOIP.dat"), {QStringLiteral("assets/data/GEOIP.dat"), QStringLiteral("assets/data/GeoIP.dat")}},
        {QStringLiteral("GEOSITE.dat"), {QStringLiteral("assets/data/GEOSITE.dat"), QStringLiteral("assets/data/GeoSite.dat")}},
        {QStringLiteral("ASN.mmdb"), {QStringLiteral("assets/data/ASN.mmdb")}},
    };
    return list;
}

namespace {

QByteArray loadAsset(const QString &assetRoot, const GeoFile &geo)
{
    // Stays in the message only when the asset list is empty; otherwise a failed open replaces it,
    // so the error names the last candidate tried.
    QString lastError = QStringLiteral("no asset");
    for (const auto &asset : geo.assets) {
        QFile file(QDir(assetRoot).filePath(asset));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        lastError = asset + QStringLiteral(": ") + file.errorString();
    }
    throw AppError("missing geo asset for " + geo.name.toStdString() + ": " + lastError.toStdString());
}

} // namespace

void copyMissing(const QString &homeDir, const QString &assetRoot)
{
    if (!QDir().mkpath(homeDir))
        throw AppError("Cannot create the home directory");
    const QDir home(homeDir);
    try {
        for (const auto &geo : files()) {
            const QString target = home.filePath(geo.name);
            // Existence is the whole test: a file already there is kept whatever its content or
            // age.
            if (QFileInfo::exists(target))
                continue;
            FileExt::safeWriteAsBytes(target, loadAsset(assetRoot, geo));
        }
        const QString metadb = home.filePath(QStringLiteral("GEOIP.metadb"));
        const QString lower = home.filePath(QStringLiteral("geoip.metadb"));
        // On a file system that ignores case both names find the same file, so no second copy is
        // written.
        if (QFileInfo::exists(metadb) && !QFileInfo::exists(lower)) {
            QFile source(metadb);
            if (!source.open(QIODevice::ReadOnly))
                throw AppError("Cannot read GEOIP.metadb: " + source.errorString().toStdString());
            FileExt::safeWriteAsBytes(lower, source.readAll());
        }
    } catch (...) {
        commonPrint().log("initGeo error: " + describeException(std::current_exception()));
    }
}

QCoro::Task<void> initGeo()
{
    const QString home = co_await appPath().homeDirPath();
    copyMissing(home, appPath().executableDirPath());
}

} // namespace GeoData
