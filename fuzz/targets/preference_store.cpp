// The preference store's sanitiser and reader, on any file content. After the sanitiser the store
// either opens or fails with the format error the facade repairs (never another failure), the
// repair always leaves a file that opens, and every stored key reads as its type or AppError.
#include <QFile>
#include <QTemporaryDir>

#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "common/secure_store.h"
#include "fuzz_check.h"

namespace {

struct Files
{
    Files() { setSecureStore(&secrets); }
    QTemporaryDir dir;
    InMemorySecureStore secrets;
    QString path = dir.filePath(QStringLiteral("shared_preferences.json"));
};

std::shared_ptr<PreferenceFileStore> openStore(const QString &path)
{
    PreferenceFileStore::resetCache();
    try {
        return PreferenceFileStore::open(path);
    } catch (const PreferenceFormatError &) {
        return nullptr;
    }
}

void readEveryKey(PreferenceFileStore &store, const nlohmann::ordered_json &file)
{
    for (const auto &[key, value] : file.items()) {
        if (!key.starts_with(PreferenceFileStore::kPrefix))
            continue;
        const std::string name = key.substr(std::strlen(PreferenceFileStore::kPrefix));
        FUZZ_CHECK(store.contains(name));
        for (int type = 0; type < 3; ++type) {
            try {
                if (type == 0)
                    (void)store.getString(name);
                else if (type == 1)
                    (void)store.getBool(name);
                else
                    (void)store.getInt(name);
            } catch (const AppError &) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Files files;
    {
        QFile file(files.path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    Preferences::_sanitizePreferenceFile(files.path);
    auto store = openStore(files.path);
    if (!store) {
        Preferences::_writeEmptyPreferences(files.path);
        store = openStore(files.path);
        FUZZ_CHECK(store != nullptr);
    }
    QFile file(files.path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    const auto json = nlohmann::ordered_json::parse(kept.constData(), kept.constData() + kept.size(), nullptr, false);
    FUZZ_CHECK(json.is_object());
    readEveryKey(*store, json);
    PreferenceFileStore::resetCache();
    return 0;
}
