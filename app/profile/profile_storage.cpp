#include "profile_storage.h"

#include <array>
#include <cstring>
#include <string_view>
#include <memory>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QByteArrayView>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "common/app_error.h"
#include "common/operator_settings.h"
#include "common/secure_store.h"

namespace {

constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kMacSize = 32;

// The device key once derived (a failed derivation leaves it empty, so the next call retries).
std::optional<QByteArray> g_key;

QByteArray aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    if (key.size() != kKeySize || iv.size() != kIvSize)
        throw AppError(ProfileStorage::kInvalidContent);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw AppError("Cannot initialise the profile cipher");
    QByteArray out(input.size() + kIvSize, Qt::Uninitialized);
    int written = 0;
    int finalLen = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         static_cast<int>(input.size())) != 1)
        throw AppError("Profile cipher failed");
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &finalLen) != 1)
        throw AppError(encrypt ? "Profile cipher failed" : "Invalid padding in encrypted profile content");
    out.resize(written + finalLen);
    return out;
}

QByteArray sha256(const std::string &text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
}

// OpenSSL's block coder: several times faster than a byte-wise one on documents of megabytes.
std::string base64Encode(const char *data, std::size_t size)
{
    std::string out(4 * ((size + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                        reinterpret_cast<const unsigned char *>(data), static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string base64Encode(const QByteArray &bytes)
{
    return base64Encode(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Strict standard base64 with padding; nothing when malformed.
std::optional<QByteArray> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return QByteArray();
    static const auto alphabet = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
            table[c] = true;
        return table;
    }();
    bool ok = true;
    for (char c : text)
        ok &= alphabet[static_cast<unsigned char>(c)];
    if (!ok)
        return std::nullopt;
    const std::size_t firstPad = text.find('=');
    std::size_t padding = 0;
    if (firstPad != std::string_view::npos) {
        padding = text.size() - firstPad;
        if (padding > 2 || text.find_first_not_of('=', firstPad) != std::string_view::npos)
            return std::nullopt;
    }
    QByteArray out(static_cast<qsizetype>(text.size() / 4 * 3), Qt::Uninitialized);
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                        reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    out.resize(written - static_cast<int>(padding));
    return out;
}

// A payload of plain text members only ({"k":"v",...}, no escapes), the form every writer of
// this format produces; anything else goes through the full JSON reader.
std::optional<nlohmann::ordered_json> parseFlatPayload(std::string_view text)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
            ++i;
    };
    auto string = [&]() -> std::optional<std::string_view> {
        if (i >= text.size() || text[i] != '"')
            return std::nullopt;
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view value = text.substr(i + 1, end - i - 1);
        for (char c : value)
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
        i = end + 1;
        return value;
    };
    skip();
    if (i >= text.size() || text[i++] != '{')
        return std::nullopt;
    skip();
    if (i < text.size() && text[i] == '}')
        ++i;
    else {
        while (true) {
            skip();
            auto key = string();
            skip();
            if (!key || i >= text.size() || text[i++] != ':')
                return std::nullopt;
            skip();
            auto value = string();
            if (!value)
                return std::nullopt;
            object[std::string(*key)] = std::string(*value);
            skip();
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == '}') {
                ++i;
                break;
            }
            return std::nullopt;
        }
    }
    skip();
    if (i != text.size())
        return std::nullopt;
    return object;
}

std::string setting(const char *key)
{
    std::string value = operatorSettings().string(key);
    if (value.empty())
        throw AppError(std::string("Missing operator setting ") + key);
    return value;
}

QByteArray base64Field(const nlohmann::ordered_json &payload, const char *name)
{
    auto it = payload.find(name);
    if (it == payload.end() || !it->is_string())
        throw AppError(std::string("Encrypted profile content lacks \"") + name + "\"");
    auto decoded = base64Decode(it->get_ref<const std::string &>());
    if (!decoded)
        throw AppError(std::string("Encrypted profile content has a malformed \"") + name + "\"");
    return *decoded;
}

bool isStrictUtf8(const QByteArray &bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}

std::string readFileUtf8(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()).toStdString());
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()).toStdString());
    if (!isStrictUtf8(bytes))
        throw AppError(QStringLiteral("Profile file is not UTF-8 text: %1").arg(file).toStdString());
    return bytes.toStdString();
}

std::string_view trimmed(std::string_view text)
{
    const char *ws = " \t\r\n\f\v";
    auto first = text.find_first_not_of(ws);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

QByteArray rawBytes(const std::string &text)
{
    return QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

bool ProfileStorage::isEncryptedContent(const std::string &text)
{
    return text.starts_with(kTag);
}

QByteArray ProfileStorage::_randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw AppError("The secure random generator failed");
    return bytes;
}

QByteArray ProfileStorage::_mac(const QByteArray &key, const QByteArray &iv, const QByteArray &ciphertext)
{
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), &EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, &EVP_MAC_CTX_free);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    QByteArray out(kMacSize, Qt::Uninitialized);
    size_t outLen = 0;
    if (!ctx || EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char *>(key.constData()), key.size(), params) != 1
        || EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(iv.constData()), iv.size()) != 1
        || EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(ciphertext.constData()), ciphertext.size()) != 1
        || EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLen, out.size()) != 1
        || outLen != kMacSize)
        throw AppError("Cannot compute the profile MAC");
    return out;
}

std::string ProfileStorage::encryptWithKey(const QByteArray &key, const std::string &text, const std::string &keyLabel)
{
    const QByteArray iv = _randomBytes(kIvSize);
    const QByteArray ciphertext = aes(true, key, iv, rawBytes(text));
    const QByteArray mac = _mac(key, iv, ciphertext);
    // Compact JSON written directly: base64 texts need no escaping, and the label is one of ours.
    nlohmann::ordered_json label = keyLabel;
    std::string payload;
    const std::string data = base64Encode(ciphertext);
    payload.reserve(data.size() + 128);
    payload += "{\"key\":";
    payload += label.dump();
    payload += ",\"iv\":\"" + base64Encode(iv) + "\",\"data\":\"";
    payload += data;
    payload += "\",\"mac\":\"" + base64Encode(mac) + "\"}";
    std::string file(kTag);
    file += base64Encode(payload.data(), payload.size());
    return file;
}

nlohmann::ordered_json ProfileStorage::_decodePayload(const std::string &text)
{
    const std::string_view body = trimmed(std::string_view(text).substr(std::strlen(kTag)));
    auto bytes = base64Decode(body);
    if (!bytes)
        throw AppError("Encrypted profile content is not base64");
    if (!isStrictUtf8(*bytes))
        throw AppError("Encrypted profile content is not UTF-8");
    const std::string_view view((*bytes).constData(), static_cast<std::size_t>((*bytes).size()));
    if (auto flat = parseFlatPayload(view))
        return *flat;
    auto payload = nlohmann::ordered_json::parse(view.begin(), view.end(), nullptr, false);
    if (!payload.is_object())
        throw AppError("Encrypted profile content is not a JSON object");
    return payload;
}

std::string ProfileStorage::_decryptPayload(const nlohmann::ordered_json &payload, const QByteArray &key)
{
    const QByteArray iv = base64Field(payload, "iv");
    const QByteArray data = base64Field(payload, "data");
    const QByteArray mac = base64Field(payload, "mac");
    const QByteArray expected = _mac(key, iv, data);
    // Length first, then a comparison whose time does not depend on where the bytes differ.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.constData(), expected.constData(), expected.size()) != 0)
        throw AppError(kInvalidContent);
    const QByteArray plain = aes(false, key, iv, data);
    if (isStrictUtf8(plain))
        return plain.toStdString();
    return QString::fromUtf8(plain).toStdString(); // malformed sequences become U+FFFD
}

QByteArray ProfileStorage::_legacyKeyBytes()
{
    return sha256(setting("profileKeyApplicationId") + "|" + setting("profileKeyShortCode") + "|"
                  + setting("profileKeyLegacyStorageLabel"));
}

std::string ProfileStorage::_loadDeviceSecret()
{
    // A read error propagates: creating a secret after a failed read would orphan every profile.
    auto stored = secureStore().read(kSecretItem);
    if (stored && !stored->empty())
        return *stored;
    std::string secret = base64Encode(_randomBytes(32));
    secureStore().write(kSecretItem, secret);
    return secret;
}

QByteArray ProfileStorage::_loadKeyBytes()
{
    const std::string secret = _loadDeviceSecret();
    return sha256(setting("profileKeyApplicationId") + "|" + setting("profileKeyShortCode") + "|"
                  + setting("profileKeyStorageLabel") + "|" + secret);
}

QByteArray ProfileStorage::deviceKey()
{
    // The secure store answers synchronously, so one derivation runs to its end before any other
    // caller can ask: there is never a second one in flight. Only a success is remembered.
    if (!g_key)
        g_key = _loadKeyBytes();
    return *g_key;
}

QCoro::Task<QByteArray> ProfileStorage::_keyBytes()
{
    co_return deviceKey();
}

void ProfileStorage::forgetKey()
{
    g_key.reset();
}

QCoro::Task<std::string> ProfileStorage::encryptContent(std::string text)
{
    const QByteArray key = co_await _keyBytes();
    co_return encryptWithKey(key, text);
}

QCoro::Task<QString> ProfileStorage::writeProfile(QString file, std::string text)
{
    const std::string content = co_await encryptContent(std::move(text));
    PrivateFiles::replaceFile(file, rawBytes(content));
    co_return file;
}

QCoro::Task<std::string> ProfileStorage::readProfile(QString file)
{
    const std::string text = readFileUtf8(file);
    if (!isEncryptedContent(text)) {
        co_await writeProfile(file, text);
        co_return text;
    }
    const auto payload = _decodePayload(text);
    const QByteArray deviceKey = co_await _keyBytes();
    DecryptedContent decrypted = _decryptStored(payload, deviceKey);
    if (decrypted.legacyKey)
        co_await writeProfile(file, decrypted.plain);
    co_return std::move(decrypted.plain);
}

ProfileStorage::DecryptedContent ProfileStorage::_decryptStored(const nlohmann::ordered_json &payload,
                                                                const QByteArray &deviceKey)
{
    auto keyIt = payload.find("key");
    if (keyIt != payload.end() && keyIt->is_string() && keyIt->get<std::string>() == "device")
        return {_decryptPayload(payload, deviceKey), false};
    try {
        return {_decryptPayload(payload, deviceKey), false};
    } catch (...) {
    }
    return {_decryptPayload(payload, _legacyKeyBytes()), true};
}

QString ProfileStorage::runtimeCopyName(const QString &path)
{
    return AppPath::profileBaseName(path) + QStringLiteral("-") + QString::number(scheduler().nowMs() * 1000)
           + QStringLiteral("-");
}
