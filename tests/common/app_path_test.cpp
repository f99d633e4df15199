/*
 * Checks which paths AppPath hands out, and what it creates or moves on the way, using a fake
 * platform whose base folders lie in a temporary directory. A test adjusts the shared platform,
 * builds an AppPath with make() and runs the asynchronous getters through runTask. Files in the
 * old layout are moved as a side effect of those getters, and only while the new store root does
 * not exist, so the order of creating files and calling getters matters. Expected hashed names are
 * computed by a separate MD5 helper, not by AppPath itself.
 */
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/async_test.h"
#include "common/app_error.h"
#include "common/app_path.h"

namespace {

// Each answer of the platform is a plain field that a test can change. An empty roaming folder
// makes its getter throw, while the optional fields can report that nothing is known.
struct FakePlatform : AppPathPlatform
{
    std::map<std::string, QString> env;
    QString roaming;
    QString temp;
    std::optional<QString> downloads;
    QString resolved;
    std::optional<QString> module;
    QString product = QStringLiteral("Orvane");

    std::optional<QString> environment(const char *name) const override
    {
        auto it = env.find(name);
        // An empty variable counts as unset, which the downloads test uses to switch off
        // USERPROFILE.
        if (it == env.end() || it->second.isEmpty())
            return std::nullopt;
        return it->second;
    }
    QString roamingAppDataDir() const override
    {
        if (roaming.isEmpty())
            throw AppError("no application data folder");
        return roaming;
    }
    QString systemTempDir() const override { return temp; }
    std::optional<QString> knownDownloadsDir() const override { return downloads; }
    QString productName() const override { return product; }
    QString resolvedExecutable() const override { return resolved; }
    std::optional<QString> moduleFileName() const override { return module; }
};

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Creates missing parent folders first, so a test can name a deep path directly. The assertion
// leaves only this helper, not the calling test; the file is flushed and closed when f goes out of
// scope.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class AppPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform = std::make_shared<FakePlatform>();
        platform->roaming = dir.filePath("Roaming");
        platform->temp = dir.filePath("Temp");
        platform->downloads = dir.filePath("KnownDownloads");
        platform->resolved = "/opt/orvane/orvane";
    }
    // Every call builds a new AppPath over the same platform object, so field changes made before
    // the call are visible to it.
    AppPath make() { return AppPath(platform); }
    QString home() const { return dir.filePath("Roaming/com.tamsel/Orvane"); }

    QTemporaryDir dir;
    std::shared_ptr<FakePlatform> platform;
};

TEST_F(AppPathTest, LocationsAndHashedNames)
{
    AppPath paths = make();
    // The hash covers the application id and a versioned label joined by "|". The files and
    // providers folders are hashed the same way and sit inside the hashed root.
    const QString root = home() + "/.internal/" + md5("com.quillmark.orvane|profile-store-root-v1");
    const QString files = root + "/" + md5("com.quillmark.orvane|profile-store-files-v1");
    const QString providers = root + "/" + md5("com.quillmark.orvane|profile-store-providers-v1");
    EXPECT_EQ(runTask(paths.homeDirPath()), home());
    EXPECT_EQ(runTask(paths.configFilePath()), home() + "/config.yaml");
    EXPECT_EQ(runTask(paths.databasePath()), home() + "/database.sqlite");
    EXPECT_EQ(runTask(paths.getScriptPath("42")), home() + "/scripts/42.js");
    EXPECT_EQ(runTask(paths.profileStoreRootPath()), root);
    EXPECT_EQ(runTask(paths.profileStorageDirPath()), files);
    EXPECT_EQ(runTask(paths.getProvidersRootPath()), providers);
    EXPECT_EQ(runTask(paths.getProvidersDirPath("7")), providers + "/7");
    EXPECT_EQ(runTask(paths.sharedPreferencesPath()), home() + "/shared_preferences.json");
    EXPECT_EQ(runTask(paths.updatePackagesDirPath()), home() + "/updates");
    // Known values, so a change of the seeds (which would orphan every stored profile) shows.
    EXPECT_EQ(AppPath::hashedName("com.quillmark.orvane|123|profile-v1"), md5("com.quillmark.orvane|123|profile-v1"));
    // This is the published MD5 test value for "abc". It pins the algorithm itself, which
    // comparing with the local helper alone would not.
    EXPECT_EQ(AppPath::hashedName("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const QString profile = files + "/" + md5("com.quillmark.orvane|123|profile-v1") + ".dat";
    // A bare id, a file name and full paths with either kind of slash must all reduce to "123", or
    // one profile would end up under several hashed names.
    for (const char *id : {"123", "123.yaml", "/some/where/123.yaml", "C:\\old\\123.yaml"})
        EXPECT_EQ(runTask(paths.getProfilePath(id)), profile) << id;
    // The programs are expected beside the running executable, whose folder here is /opt/orvane.
    // The extension comes from AppPath, so the check does not depend on the system's suffix.
    EXPECT_EQ(paths.bundledCorePath(), "/opt/orvane/VantorCore" + AppPath::executableExtension());
    EXPECT_EQ(paths.helperPath(), "/opt/orvane/VantorHelperService" + AppPath::executableExtension());
    // Only the base folders exist; getters create nothing else.
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(AppPathTest, HomeAndTempAreFoldersOfOurOwn)
{
    AppPath paths = make();
    const QString temp = runTask(paths.tempPath());
    EXPECT_TRUE(temp.startsWith(home() + "/"));
    for (const QString &folder : {home(), temp}) {
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // The mask keeps only the permission bits, and 0700 means that the owner alone can read,
        // write or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }
    const QString a = runTask(paths.tempFilePath());
    const QString b = runTask(paths.tempFilePath());
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a).path(), temp);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("temp"));
}

TEST_F(AppPathTest, LegacyProfileFileMovesIntoTheStoreAndEmptyLegacyFolderGoes)
{
    touch(home() + "/profiles/123.yaml", "plain: yes");
    // This desktop metadata file does not count as content: the old folder must still be removed
    // once the profile has moved out.
    touch(home() + "/profiles/.DS_Store");
    AppPath paths = make();
    // Asking for the path performs the move; the content is then read back from the new place.
    const QString target = runTask(paths.getProfilePath("123"));
    QFile moved(target);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "plain: yes");
    EXPECT_FALSE(QFileInfo::exists(home() + "/profiles"));
}

TEST_F(AppPathTest, LegacyFolderWithOtherContentStays)
{
    // A file in a subfolder is unknown content, so the old folder must survive even though 9.yaml
    // is asked for.
    touch(home() + "/profiles/sub/keep.txt");
    touch(home() + "/profiles/9.yaml");
    AppPath paths = make();
    runTask(paths.getProfilePath("9"));
    EXPECT_TRUE(QFileInfo::exists(home() + "/profiles/sub/keep.txt"));
}

TEST_F(AppPathTest, LegacyStoreFoldersMoveOnFirstAccess)
{
    touch(home() + "/.internal/profile_store/files/a.dat");
    touch(home() + "/.internal/profile_store/providers/1/p.yaml");
    AppPath paths = make();
    // After the two getters have run, both old subfolders have their content under the new hashed
    // names and the old store folder is gone.
    const QString files = runTask(paths.profileStorageDirPath());
    EXPECT_TRUE(QFileInfo::exists(files + "/a.dat"));
    EXPECT_TRUE(QFileInfo::exists(runTask(paths.getProvidersRootPath()) + "/1/p.yaml"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/.internal/profile_store"));
}

TEST_F(AppPathTest, LegacyProvidersOfTheOldProfilesFolderMove)
{
    touch(home() + "/profiles/providers/5/r.yaml");
    AppPath paths = make();
    const QString providers = runTask(paths.getProvidersRootPath());
    EXPECT_TRUE(QFileInfo::exists(providers + "/5/r.yaml"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/profiles"));
}

TEST_F(AppPathTest, NothingMovesWhenTheNewStoreRootExists)
{
    AppPath paths = make();
    const QString root = runTask(paths.profileStoreRootPath());
    // The getter only names the root, so the test creates it. The old file appears afterwards, and
    // the next call must leave it alone so that nothing is merged into an existing store.
    QDir().mkpath(root);
    touch(home() + "/.internal/profile_store/files/a.dat");
    EXPECT_EQ(runTask(paths.profileStoreRootPath()), root);
    EXPECT_TRUE(QFileInfo::exists(home() + "/.internal/profile_store/files/a.dat"));
}

TEST_F(AppPathTest, DownloadsFolder)
{
    platform->env["USERPROFILE"] = dir.filePath("User");
    // The user profile variable wins over the known folder. Once it is empty, the known folder is
    // used as it stands, with no "Downloads" appended.
    EXPECT_EQ(runTask(make().downloadDirPath()), dir.filePath("User") + "/Downloads");
    platform->env["USERPROFILE"] = "";
    EXPECT_EQ(runTask(make().downloadDirPath()), dir.filePath("KnownDownloads"));
    EXPECT_EQ(make()._desktopDownloadsDirectorySync(), std::nullopt);
}

TEST_F(AppPathTest, MissingBaseFolderFailsTheGettersInsteadOfWaiting)
{
    // The home, profile and temporary paths all build on this folder, so the platform's error must
    // reach the caller of each, even with the system temporary folder still set.
    platform->roaming.clear();
    AppPath paths = make();
    EXPECT_THROW(runTask(paths.homeDirPath()), AppError);
    EXPECT_THROW(runTask(paths.getProfilePath("1")), AppError);
    EXPECT_THROW(runTask(paths.tempFilePath()), AppError);
}

TEST_F(AppPathTest, ResolvedExecutable)
{
    // In memory this is UNC\server\share\orvane.exe; the prefix is replaced by the two backslashes
    // that open a network path.
    platform->resolved = "UNC\\server\\share\\orvane.exe";
    EXPECT_EQ(make().safeResolvedExecutable(), "\\\\server\\share\\orvane.exe");
    platform->resolved.clear();
    platform->module = "/usr/lib/orvane/orvane";
    EXPECT_EQ(make().safeResolvedExecutable(), "/usr/lib/orvane/orvane");
    // The value is present but empty, and that must count as missing. With both sources gone, the
    // error also reaches bundledCorePath, which derives its folder from the executable.
    platform->module = QString();
    try {
        make().safeResolvedExecutable();
        FAIL() << "expected an error";
    } catch (const AppError &e) {
        EXPECT_STREQ(e.what(), "Unable to resolve application executable path");
    }
    EXPECT_THROW(make().bundledCorePath(), AppError);
}

TEST(AppPathUnc, OnlyALeadingUncPrefixIsRewritten)
{
    EXPECT_EQ(AppPath::_normalizeWindowsUnc("UNC\\srv\\share\\a.exe"), "\\\\srv\\share\\a.exe");
    EXPECT_EQ(AppPath::_normalizeWindowsUnc("C:\\x\\UNC\\y.exe"), "C:\\x\\UNC\\y.exe");
    // The prefix is matched with its case, so the lower-case form stays unchanged.
    EXPECT_EQ(AppPath::_normalizeWindowsUnc("unc\\srv\\a"), "unc\\srv\\a");
}

} // namespace
