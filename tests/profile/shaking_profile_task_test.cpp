/*
 * Fills a temporary application home with empty files and checks which of them count as stray once
 * some profile and script ids are known. Two entry points are covered: shakingProfileTask gives
 * back a list and leaves the disk alone, while removeOrphanProfileFiles deletes and gives back
 * what it deleted. Both take the ids to keep, so a file is stray when its id is not among them.
 * Paths come from the same AppPath the code under test uses, and runTask waits for each
 * asynchronous result.
 */
#include <algorithm>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "profile/shaking_profile_task.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

namespace {

// The parent folder is made first because QFile::open does not create folders. A failed ASSERT
// here returns from this helper only; the calling test is marked failed but runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(ShakingProfileTask, ListsFilesOfNoExistingProfileOrScript)
{
    ScopedTempAppPath env;
    AppPath &paths = env.paths();
    const QString storage = runTask(paths.profileStorageDirPath());
    const QString providers = runTask(paths.getProvidersRootPath());
    const QString scripts = runTask(paths.scriptsDirPath());
    const QString legacy = runTask(paths.profilesPath());
    const QString kept = runTask(paths.getProfilePath("1"));
    touch(kept);
    touch(runTask(paths.getProfilePath("2")));
    touch(providers + "/1.yaml");
    touch(providers + "/3.yaml");
    touch(providers + "/2/proxies/x.yaml"); // folders are never listed
    touch(scripts + "/10.js");
    touch(scripts + "/11.js");
    touch(scripts + "/notes.txt");
    QDir().mkpath(scripts + "/sub");
    touch(legacy + "/1.yaml");
    touch(legacy + "/4.yaml");

    auto listed = runTask(shakingProfileTask({1}, {10}));
    // Compared unsorted, so the folder order counts: legacy, profile documents, providers,
    // scripts. notes.txt is listed although it carries no script id, and the folder scripts/sub is
    // not.
    const std::vector<QString> expected{
        legacy + "/4.yaml",
        runTask(paths.getProfilePath("2")),
        providers + "/3.yaml",
        scripts + "/11.js",
        scripts + "/notes.txt",
    };
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(QFileInfo::exists(legacy + "/4.yaml")); // nothing deleted

    // No profiles: every file directly inside the three profile folders (6), plus notes.txt.
    auto all = runTask(shakingProfileTask({}, {10, 11}));
    // Two files each from the legacy, document and provider folders make 6; scripts 10 and 11 are
    // both kept, leaving notes.txt as the seventh.
    EXPECT_EQ(all.size(), 7u);
}

// At start-up: documents and providers of profiles without a row go, whatever else is stored
// stays (the legacy folder is the migration's, the scripts have their own rows).
TEST(ShakingProfileTask, StartUpRemovesTheFilesOfProfilesWithoutARow)
{
    ScopedTempAppPath env;
    AppPath &paths = env.paths();
    const QString providers = runTask(paths.getProvidersRootPath());
    const QString storage = runTask(paths.profileStorageDirPath());
    const QString legacy = runTask(paths.profilesPath());
    const QString scripts = runTask(paths.scriptsDirPath());
    const QString kept = runTask(paths.getProfilePath("1"));
    const QString replaced = runTask(paths.getProfilePath("2"));
    const QString unfinished = storage + "/.x3kq.tmp"; // a replacement a killed run left half-way
    for (const QString &file : {kept, replaced, unfinished, providers + "/1/proxies/a.yaml", providers + "/2/proxies/b.yaml",
                                providers + "/3.yaml", legacy + "/4.yaml", scripts + "/10.js"})
        touch(file);

    auto removed = runTask(removeOrphanProfileFiles(paths, {1}));
    std::sort(removed.begin(), removed.end());
    // A provider folder is reported once as a whole, so the entry is providers/2 and not the
    // b.yaml inside it. Both sides are sorted because the order of removal is not part of the
    // contract.
    std::vector<QString> expected{replaced, unfinished, providers + "/2", providers + "/3.yaml"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const QString &gone : expected)
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString &stays : {kept, providers + "/1/proxies/a.yaml", legacy + "/4.yaml", scripts + "/10.js"})
        EXPECT_TRUE(QFileInfo::exists(stays)) << stays.toStdString();

    // Nothing left to remove: a second start removes nothing.
    EXPECT_TRUE(runTask(removeOrphanProfileFiles(paths, {1})).empty());
}

TEST(ShakingProfileTask, MissingFoldersAreSkipped)
{
    ScopedTempAppPath env;
    EXPECT_TRUE(runTask(shakingProfileTask({1}, {2})).empty());
}

} // namespace
