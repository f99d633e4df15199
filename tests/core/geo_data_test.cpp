#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/common_print.h"
#include "common/file_ext.h"
#include "core/geo_data.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct GeoFixture
{
    QTemporaryDir dir;
    QString home() const { return dir.filePath("home/data"); }
    QString assets() const { return dir.filePath("host"); }
    void asset(const QString &name, const QByteArray &bytes)
    {
        FileExt::safeWriteAsBytes(assets() + "/assets/data/" + name, bytes);
    }
    std::vector<std::string> run()
    {
        std::vector<std::string> lines;
        auto previous = commonPrint().setSink([&](const std::string &line) { lines.push_back(line); });
        GeoData::copyMissing(home(), assets());
        commonPrint().setSink(previous);
        return lines;
    }
};

} // namespace

TEST(GeoData, CopiesMissingFilesFromTheFirstAssetThatExists)
{
    GeoFixture f;
    f.asset("GEOIP.metadb", "metadb");
    f.asset("GeoIP.dat", "geoip-alt"); // only the second name of its list
    f.asset("GEOSITE.dat", "geosite");
    f.asset("ASN.mmdb", "asn");
    FileExt::safeWriteAsBytes(f.home() + "/GEOSITE.dat", "user's own"); // present: left alone

    EXPECT_TRUE(f.run().empty());
    EXPECT_EQ(readFile(f.home() + "/GEOIP.metadb"), "metadb");
    EXPECT_EQ(readFile(f.home() + "/GEOIP.dat"), "geoip-alt");
    EXPECT_EQ(readFile(f.home() + "/GEOSITE.dat"), "user's own");
    EXPECT_EQ(readFile(f.home() + "/ASN.mmdb"), "asn");
    EXPECT_EQ(readFile(f.home() + "/geoip.metadb"), "metadb");
}

TEST(GeoData, AMissingAssetStopsTheCopyWithoutFailing)
{
    GeoFixture f;
    f.asset("GEOIP.metadb", "metadb");
    f.asset("GEOIP.dat", "geoip");
    f.asset("ASN.mmdb", "asn"); // GEOSITE.dat is missing from the assets

    const auto lines = f.run();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("initGeo error: missing geo asset for GEOSITE.dat: ", 0), 0u) << lines[0];
    EXPECT_EQ(readFile(f.home() + "/GEOIP.dat"), "geoip");
    EXPECT_FALSE(QFile::exists(f.home() + "/GEOSITE.dat"));
    EXPECT_FALSE(QFile::exists(f.home() + "/ASN.mmdb"));
}

TEST(GeoData, AllPresentReadsNoAssetAndAHomeThatCannotExistFails)
{
    GeoFixture f;
    for (const auto &geo : GeoData::files())
        FileExt::safeWriteAsBytes(f.home() + "/" + geo.name, "kept");
    EXPECT_TRUE(f.run().empty()); // no asset folder at all, nothing needed

    FileExt::safeWriteAsBytes(f.dir.filePath("blocker"), "a file");
    EXPECT_ANY_THROW(GeoData::copyMissing(f.dir.filePath("blocker/home"), f.assets()));
}

TEST(GeoData, PlaceholderAssetsShipBesideTheHost)
{
    const QString bin = QCoreApplication::applicationDirPath(); // tests build beside the host
    for (const auto &geo : GeoData::files())
        EXPECT_TRUE(QFile::exists(bin + "/" + geo.assets.front())) << geo.name.toStdString();
}
