// The profile cipher's decoder, on stored files and on tampered ones. Odd first byte: the
// rest is a stored file as read from disk. Even: the rest is a profile text that is encrypted,
// then damaged at the positions the last bytes name; an undamaged file must decrypt to the text,
// a damaged one must decrypt to it or fail with AppError (the MAC stops any other result).
#include "fuzz_check.h"
#include "common/app_error.h"
#include "common/profile_cipher.h"

#include <QString>

namespace {

const QByteArray &deviceKey()
{
    static const QByteArray key(32, '\x5a');
    return key;
}

bool isUtf8(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString() == bytes;
}

std::optional<std::string> decrypt(const std::string &file)
{
    if (!ProfileCipher::isEncrypted(file))
        return std::nullopt;
    try {
        return ProfileCipher::decryptStored(file, [] { return deviceKey(); }, [] { return ProfileCipher::legacyKey(); }).plain;
    } catch (const AppError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        (void)decrypt(fuzzText(data + 1, size - 1));
        return 0;
    }
    FuzzedDataProvider input(data + 1, size - 1);
    std::vector<std::pair<std::size_t, std::uint8_t>> damage;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    for (std::size_t i = 0; i < count; ++i)
        damage.emplace_back(input.ConsumeIntegral<std::uint16_t>(), input.ConsumeIntegral<std::uint8_t>());
    const std::string text = input.ConsumeRemainingBytesAsString();
    if (!isUtf8(text))
        return 0;
    std::string file = ProfileCipher::encryptWithKey(deviceKey(), text);
    FUZZ_CHECK(decrypt(file) == text);
    for (const auto &[position, byte] : damage) {
        if (file.empty())
            break;
        file[position % file.size()] = char(byte);
    }
    const auto plain = decrypt(file);
    FUZZ_CHECK(!plain || *plain == text);
    return 0;
}
