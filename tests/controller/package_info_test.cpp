/*
 * Tests how package details are made from a program's version strings, from built-in defaults and
 * from an executable on disk. The parsing tests use literal strings alone, while the last one
 * reads the strings compiled into the program and file times.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controller/package_info.h"
#include "support/async_test.h"

TEST(PackageInfo, VersionStringsAreReadUpToTheFirstPlusWithDefaultsForBlanks)
{
    struct Case
    {
        VersionStrings strings;
        const char *appName;
        const char *packageName;
        const char *version;
        const char *buildNumber;
    };
    // Each row pairs three input strings with the expected fields. The first plus splits version
    // from build, a second plus ends the build, and blanks around each part are trimmed: "6.7.0 +
    // 5" gives 6.7.0 and 5, and "6.7.0+5+extra" still gives 5. Each blank part takes its own
    // default, so "+123" gives 6.6.0 with build 123.
    const Case cases[] = {
        {{"Orvane", "orvane", "6.6.1+2026080201"}, "Orvane", "orvane", "6.6.1", "2026080201"},
        {{"Orvane", "orvane", "6.7.0"}, "Orvane", "orvane", "6.7.0", "2026080201"},
        {{"Orvane", "orvane", "+123"}, "Orvane", "orvane", "6.6.0", "123"},
        {{"Orvane", "orvane", "6.7.0 + 5"}, "Orvane", "orvane", "6.7.0", "5"},
        {{"Orvane", "orvane", "6.7.0+5+extra"}, "Orvane", "orvane", "6.7.0", "5"},
        {{"Orvane", "orvane", "6.7.0+"}, "Orvane", "orvane", "6.7.0", "2026080201"},
        {{"   ", "\t", "  "}, "OV", "com.quillmark.orvane", "6.6.0", "2026080201"},
        {{"", "", ""}, "OV", "com.quillmark.orvane", "6.6.0", "2026080201"},
        {{" Orvane ", " orvane\n", " 7.0.0+1 "}, "Orvane", "orvane", "7.0.0", "1"},
    };
    for (const Case &c : cases) {
        // Adds the version string to a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.strings.productVersion);
        const PackageInfo info = packageInfoFromVersionStrings(c.strings);
        EXPECT_EQ(info.appName, c.appName);
        EXPECT_EQ(info.packageName, c.packageName);
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(info.buildNumber, c.buildNumber);
        EXPECT_EQ(info.buildSignature, "");
        // Fails if either time is set: strings alone say nothing about when a file was installed
        // or updated.
        EXPECT_FALSE(info.installTime || info.updateTime);
    }
}

TEST(PackageInfo, FallbackAndUserAgent)
{
    const PackageInfo fallback = fallbackPackageInfo();
    EXPECT_EQ(fallback.appName, "OV");
    EXPECT_EQ(fallback.packageName, "com.quillmark.orvane");
    EXPECT_EQ(fallback.version, "6.6.0");
    EXPECT_EQ(fallback.buildNumber, "2026080201");
    EXPECT_EQ(fallback.buildSignature, "");
    EXPECT_FALSE(fallback.installTime || fallback.updateTime);

    EXPECT_EQ(PackageInfoExtension::ua(fallback), "OV/v6.6.0 clash-verge Platform/windows");
    // The short name is fixed, and a blank-free version keeps exactly two blanks.
    PackageInfo renamed = packageInfoFromVersionStrings({"Orvane", "orvane", "10.2.3-beta+9"});
    // The build number is left out: "10.2.3-beta+9" contributes only 10.2.3-beta.
    EXPECT_EQ(PackageInfoExtension::ua(renamed), "OV/v10.2.3-beta clash-verge Platform/windows");
}

TEST(PackageInfo, LoadsTheCompiledVersionWithTheExecutableTimes)
{
    // These literals pin the compiled strings, so a version change must be made here and in the
    // loaded values below.
    const VersionStrings compiled = compiledVersionStrings();
    EXPECT_EQ(compiled.productName, "Orvane");
    EXPECT_EQ(compiled.internalName, "orvane");
    EXPECT_EQ(compiled.productVersion, "6.6.1+2026080201");

    const PackageInfo loaded = runTask(loadPackageInfo());
    EXPECT_EQ(loaded.appName, "Orvane");
    EXPECT_EQ(loaded.packageName, "orvane");
    EXPECT_EQ(loaded.version, "6.6.1");
    EXPECT_EQ(loaded.buildNumber, "2026080201");
    // Must hold before the next line dereferences it.
    ASSERT_TRUE(loaded.updateTime.has_value());
    EXPECT_LE(*loaded.updateTime, std::chrono::system_clock::now());

    // A path that cannot be read throws; the defaults do not step in here.
    EXPECT_THROW(packageInfoFromExecutable("/nonexistent/orvane", compiled), std::exception);
    // The running test program serves as an executable that is sure to exist.
    const PackageInfo self =
        packageInfoFromExecutable(QCoreApplication::applicationFilePath().toStdString(), compiled);
    EXPECT_TRUE(self.updateTime.has_value());
}
