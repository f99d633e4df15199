#include "profile_storage.h"

#include <QFile>

#include "common/app_error.h"
#include "common/background.h"

namespace {

struct ReadOutcome
{
    std::string plain;
    // The file was plain or under the legacy key: it is stored again under the device key.
    bool rewrite = false;
};

// The device key as the event loop derived it (or why it could not), and the legacy key.
struct ReadKeys
{
    std::optional<QByteArray> device;
    std::exception_ptr deviceError;
    std::optional<QByteArray> legacy;
    std::exception_ptr legacyError;

    const QByteArray &deviceOrThrow() const
    {
        if (!device)
            std::rethrow_exception(deviceError);
        return *device;
    }
    const QByteArray &legacyOrThrow() const
    {
        if (!legacy)
            std::rethrow_exception(legacyError);
        return *legacy;
    }
};

// The whole read of a stored profile; runs on a worker.
ReadOutcome readNow(const QString &file, const ReadKeys &keys)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()).toStdString());
    if (!bytes.isValidUtf8())
        throw AppError(QStringLiteral("Profile file is not UTF-8 text: %1").arg(file).toStdString());
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!ProfileCipher::isEncrypted(text))
        return {std::string(text), true};
    ProfileCipher::Decrypted decrypted = ProfileCipher::decryptStored(
        text, [&] { return keys.deviceOrThrow(); }, [&] { return keys.legacyOrThrow(); });
    return {std::move(decrypted.plain), decrypted.legacyKey};
}

} // namespace

QCoro::Task<std::string> ProfileStorage::encryptContent(std::string text)
{
    const QByteArray key = ProfileCipher::deviceKey();
    auto sealing = runInBackground([key, owned = std::move(text)] { return ProfileCipher::encryptWithKey(key, owned); });
    co_return co_await std::move(sealing);
}

QCoro::Task<QString> ProfileStorage::writeProfile(QString file, std::string text)
{
    // The key comes from the secure store on this thread; the cipher, both encodings, the write
    // and its flush run on a worker, which also frees the text.
    const QByteArray key = ProfileCipher::deviceKey();
    auto writing = runInBackground([key, file, owned = std::move(text)] {
        PrivateFiles::replaceFile(file, ProfileCipher::seal(key, owned.data(), owned.size(), "device"));
        return true;
    });
    co_await std::move(writing);
    co_return file;
}

QCoro::Task<std::string> ProfileStorage::readProfile(QString file)
{
    // Keys on this thread (the secure store is not shared with workers); everything else on one.
    ReadKeys keys;
    try {
        keys.device = ProfileCipher::deviceKey();
    } catch (...) {
        keys.deviceError = std::current_exception();
    }
    try {
        keys.legacy = ProfileCipher::legacyKey();
    } catch (...) {
        keys.legacyError = std::current_exception();
    }
    auto reading = runInBackground([file, keys] { return readNow(file, keys); });
    ReadOutcome outcome = co_await std::move(reading);
    if (outcome.rewrite) {
        auto storing = writeProfile(file, outcome.plain);
        co_await std::move(storing);
    }
    co_return std::move(outcome.plain);
}

QString ProfileStorage::runtimeCopyName(const QString &path)
{
    return AppPath::profileBaseName(path) + QStringLiteral("-") + QString::number(scheduler().nowMs() * 1000)
           + QStringLiteral("-");
}
