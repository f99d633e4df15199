/*
 * Finds stored files that no current profile or script claims, and either lists them or deletes
 * them. Both entry points first resolve folders and ids into one ScanInput on the awaiting side,
 * then move it into a worker that only reads it. Storage documents are matched by full path, the
 * other folders by the base name of each entry. The listing covers profiles, storage, providers
 * and scripts in that order; the deleting one covers storage and providers.
 */
#include "shaking_profile_task.h"

#include <set>

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/app_path.h"
#include "common/common_print.h"
#include "common/file_ext.h"

namespace {

struct ScanInput
{
    QString profilesDir;
    QString storageDir;
    QString scriptsDir;
    QString providersRoot;
    // Full paths, compared as exact strings with what the storage listing yields, so both must
    // spell the folder alike.
    std::set<QString> keep;
    std::set<QString> profileIds;
    std::set<QString> scriptIds;
};

// A missing folder counts as empty. Hidden and system entries are included, so they can be orphans
// too.
QFileInfoList directEntries(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void scanAgainstIds(const QString &folder, const std::set<QString> &ids, std::vector<QString> &out)
{
    for (const QFileInfo &entry : directEntries(folder)) {
        if (!entry.isFile())
            continue;
        // Ids are decimal text: id 7 keeps an entry whose base name is "7", not one named "07".
        if (!ids.count(AppPath::profileBaseName(entry.fileName())))
            out.push_back(entry.filePath());
    }
}

// Encrypted documents whose profile is gone.
void scanStorage(const ScanInput &input, std::vector<QString> &out)
{
    for (const QFileInfo &entry : directEntries(input.storageDir)) {
        if (entry.isFile() && !input.keep.count(entry.filePath()))
            out.push_back(entry.filePath());
    }
}

// The caller awaits at once, so the references outlive the coroutine.
QCoro::Task<void> keepProfiles(AppPath &paths, const std::vector<std::int64_t> &profileIds, ScanInput &input)
{
    input.storageDir = co_await paths.profileStorageDirPath();
    input.providersRoot = co_await paths.getProvidersRootPath();
    for (auto id : profileIds) {
        const QString text = QString::number(id);
        input.profileIds.insert(text);
        input.keep.insert(co_await paths.getProfilePath(text));
    }
}

std::vector<QString> scan(const ScanInput &input)
{
    std::vector<QString> out;
    scanAgainstIds(input.profilesDir, input.profileIds, out);
    scanStorage(input, out);
    scanAgainstIds(input.providersRoot, input.profileIds, out);
    scanAgainstIds(input.scriptsDir, input.scriptIds, out);
    return out;
}

} // namespace

// The id lists are taken by value because the coroutine still reads them after suspending.
QCoro::Task<std::vector<QString>> shakingProfileTask(std::vector<std::int64_t> profileIds, std::vector<std::int64_t> scriptIds)
{
    AppPath &paths = appPath();
    ScanInput input;
    input.profilesDir = co_await paths.profilesPath();
    input.scriptsDir = co_await paths.scriptsDirPath();
    co_await keepProfiles(paths, profileIds, input);
    for (auto id : scriptIds)
        input.scriptIds.insert(QString::number(id));
    auto future = QtConcurrent::run([input = std::move(input)] { return scan(input); });
    co_return co_await future;
}

// An empty id list makes every stored document and provider entry an orphan, so call it only with
// the complete list. The reference to paths must stay valid until keepProfiles has finished.
QCoro::Task<std::vector<QString>> removeOrphanProfileFiles(AppPath &paths, std::vector<std::int64_t> profileIds)
{
    ScanInput input;
    co_await keepProfiles(paths, profileIds, input);
    auto future = QtConcurrent::run([input = std::move(input)] {
        std::vector<QString> orphans;
        scanStorage(input, orphans);
        // A provider folder is per profile, so whole folders go.
        for (const QFileInfo &entry : directEntries(input.providersRoot))
            if (!input.profileIds.count(AppPath::profileBaseName(entry.fileName())))
                orphans.push_back(entry.filePath());
        std::vector<QString> removed;
        for (const QString &path : orphans) {
            try {
                FileSystemEntityExt::safeDelete(path, true);
                // Reached only when the delete did not throw, so a failed path is left out of the
                // result and the loop goes on.
                removed.push_back(path);
            } catch (...) {
                // Tried again at the next start.
            }
        }
        return removed;
    });
    co_return co_await future;
}
