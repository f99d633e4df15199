// Clearing every piece of local data the user asked to clear.
#include "app_controller.h"

#include <QDir>
#include <QFile>

#include "common/app_path.h"
#include "common/common_print.h"
#include "common/secure_store.h"
#include "common/profile_cipher.h"

namespace {

void removeTree(const QString &path)
{
    QDir dir(path);
    if (dir.exists() && !dir.removeRecursively())
        commonPrint().log("Clear data: could not remove a folder completely");
}

} // namespace

QCoro::Task<void> AppController::handleClear()
{
    auto clear = m_deps.clearPreferences();
    co_await std::move(clear);
    commonPrint().log("Clear data: preferences cleared");
    if (m_deps.closeDatabase) {
        auto close = m_deps.closeDatabase();
        co_await std::move(close);
    }
    const QString database = co_await m_deps.paths->databasePath();
    if (QFile::exists(database))
        QFile::remove(database);
    // Removed here rather than file by file through the core: a core that is not connected would
    // leave every file behind after waiting for each one.
    removeTree(co_await m_deps.paths->profilesPath());
    // The encrypted profiles with their provider folders, the scripts and the device secret: what
    // the profiles were encrypted with must not outlive them.
    removeTree(co_await m_deps.paths->profileStoreRootPath());
    removeTree(co_await m_deps.paths->scriptsDirPath());
    try {
        secureStore().remove(ProfileCipher::kSecretItem);
        // A profile written before the exit must not be sealed with the key of the removed secret:
        // nothing could open it at the next start.
        ProfileCipher::forgetKey();
    } catch (...) {
        commonPrint().log("Clear data: the device secret could not be removed: "
                          + describeException(std::current_exception()));
    }
    // A settings save that happened meanwhile goes too.
    auto clearAgain = m_deps.clearPreferences();
    co_await std::move(clearAgain);
    auto exit = handleExit();
    (void)exit;
}
