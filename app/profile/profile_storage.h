#pragma once

#include <functional>
#include <type_traits>
#include <optional>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "common/app_path.h"
#include "common/background.h"
#include "common/private_file_removal.h"
#include "common/private_files.h"
#include "common/scheduler.h"

// Profile documents at rest: "VANTOR_PROFILE_V1:" followed by base64 of a compact JSON object
// {"key","iv","data","mac"} holding AES-256-CBC (PKCS#7) ciphertext and an HMAC-SHA256 over IV and
// ciphertext, under a key derived from a per-device secret kept in the secure store. Plain files
// and files of the legacy key are converted to the device key the first time they are read.
class ProfileStorage
{
public:
    static constexpr const char *kTag = "VANTOR_PROFILE_V1:";
    static constexpr const char *kSecretItem = "medjxl_qanvweb_vojapmb_zkatij_g7";
    static constexpr const char *kRuntimeFolder = "profiles-runtime";
    static constexpr const char *kInvalidContent = "Invalid encrypted profile content";

    ProfileStorage() = delete;

    static QCoro::Task<QString> writeProfile(QString file, std::string text);
    static QCoro::Task<std::string> readProfile(QString file);
    static QCoro::Task<std::string> encryptContent(std::string text);
    static bool isEncryptedContent(const std::string &text);

    // Lends the core a plain copy of the profile at `path` for as long as `action` runs: a new
    // 0600 file with a random name in the private runtime folder, deleted in every outcome.
    template<typename T>
    static QCoro::Task<T> withTemporaryPlainProfile(QString path, std::function<QCoro::Task<T>(QString)> action);

    // The device key (32 bytes), derived once per process; a failed derivation is forgotten so
    // the next call tries again.
    static QCoro::Task<QByteArray> _keyBytes();
    // The same key without waiting (the preference store's sign-in secrets). Throws when the
    // secure store cannot be read.
    static QByteArray deviceKey();
    static QByteArray _legacyKeyBytes();

    // Synchronous building blocks (also used for the sign-in secrets of the preference store).
    static std::string encryptWithKey(const QByteArray &key, const std::string &text, const std::string &keyLabel = "device");
    static nlohmann::ordered_json _decodePayload(const std::string &text);
    static std::string _decryptPayload(const nlohmann::ordered_json &payload, const QByteArray &key);
    // A stored payload under the device key, or else the legacy key (then the file is due for
    // conversion). Throws AppError when neither key opens it.
    struct DecryptedContent
    {
        std::string plain;
        bool legacyKey = false;
    };
    static DecryptedContent _decryptStored(const nlohmann::ordered_json &payload, const QByteArray &deviceKey);
    static QByteArray _mac(const QByteArray &key, const QByteArray &iv, const QByteArray &ciphertext);
    static QByteArray _randomBytes(int count);

    // Forgets the memoised key (tests that swap the secure store).
    static void forgetKey();

private:
    static QByteArray _loadKeyBytes();
    static std::string _loadDeviceSecret();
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
    if constexpr (std::is_void_v<T>) {
        try {
            co_await action(copy);
        } catch (...) {
            error = std::current_exception();
        }
        auto removing = PrivateFiles::removeInBackground(copy);
        co_await std::move(removing);
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        try {
            result.emplace(co_await action(copy));
        } catch (...) {
            error = std::current_exception();
        }
        auto removing = PrivateFiles::removeInBackground(copy);
        co_await std::move(removing);
        if (error)
            std::rethrow_exception(error);
        co_return std::move(*result);
    }
}
