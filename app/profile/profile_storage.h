#pragma once

#include <functional>
#include <type_traits>
#include <optional>
#include <string>
#include <variant>

#include <QDir>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/app_path.h"
#include "common/background.h"
#include "common/profile_cipher.h"
#include "common/private_file_removal.h"
#include "common/private_files.h"
#include "common/scheduler.h"

// Profile documents at rest, in ProfileCipher's stored form. Plain files and files of the legacy
// key are converted to the device key the first time they are read.
class ProfileStorage
{
public:
    static constexpr const char *kRuntimeFolder = "profiles-runtime";

    ProfileStorage() = delete;

    static QCoro::Task<QString> writeProfile(QString file, std::string text);
    static QCoro::Task<std::string> readProfile(QString file);
    static QCoro::Task<std::string> encryptContent(std::string text);

    // Lends the core a plain copy of the profile at `path` for as long as `action` runs: a new
    // 0600 file with a random name in the private runtime folder, deleted in every outcome.
    template<typename T>
    static QCoro::Task<T> withTemporaryPlainProfile(QString path, std::function<QCoro::Task<T>(QString)> action);

private:
    static QString runtimeCopyName(const QString &path);
};

template<typename T>
QCoro::Task<T> ProfileStorage::withTemporaryPlainProfile(QString path, std::function<QCoro::Task<T>(QString)> action)
{
    auto reading = readProfile(path);
    std::string text = co_await std::move(reading);
    const QString folder = QDir(co_await appPath().tempPath()).filePath(QString::fromLatin1(kRuntimeFolder));
    // Written (and flushed) on a worker, which also frees the text.
    auto writing = runInBackground([folder, prefix = runtimeCopyName(path), owned = std::move(text)] {
        return PrivateFiles::writeNewTempFile(folder, prefix, QStringLiteral(".yaml"),
                                              QByteArray::fromRawData(owned.data(), qsizetype(owned.size())));
    });
    const QString copy = co_await std::move(writing);
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> result;
    try {
        if constexpr (std::is_void_v<T>)
            co_await action(copy);
        else
            result.emplace(co_await action(copy));
    } catch (...) {
        error = std::current_exception();
    }
    auto removing = PrivateFiles::removeInBackground(copy);
    co_await std::move(removing);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}
