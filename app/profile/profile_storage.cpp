#include "profile_storage.h"

#include <cstring>
#include <memory>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw AppError(std::string("Encrypted profile content has a malformed \"") + name + "\"");
    return *decoded;
}

bool isStrictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder.decode(bytes));
    return !decoder.hasError();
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

std::string trimmed(const std::string &text)
{
    const char *ws = " \t\r\n\f\v";
    auto first = text.find_first_not_of(ws);
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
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
    const QByteArray ciphertext = aes(true, key, iv, QByteArray::fromStdString(text));
    const QByteArray mac = _mac(key, iv, ciphertext);
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["key"] = keyLabel;
    payload["iv"] = iv.toBase64().toStdString();
    payload["data"] = ciphertext.toBase64().toStdString();
    payload["mac"] = mac.toBase64().toStdString();
    return std::string(kTag) + QByteArray::fromStdString(payload.dump()).toBase64().toStdString();
}

nlohmann::ordered_json ProfileStorage::_decodePayload(const std::string &text)
{
    const std::string body = trimmed(text.substr(std::strlen(kTag)));
    auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromStdString(body), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        throw AppError("Encrypted profile content is not base64");
    if (!isStrictUtf8(*bytes))
        throw AppError("Encrypted profile content is not UTF-8");
    auto payload = nlohmann::ordered_json::parse((*bytes).constData(), (*bytes).constData() + (*bytes).size(), nullptr, false);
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
    std::string secret = _randomBytes(32).toBase64().toStdString();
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
    PrivateFiles::replaceFile(file, QByteArray::fromStdString(content));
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
    auto keyIt = payload.find("key");
    if (keyIt != payload.end() && keyIt->is_string() && keyIt->get<std::string>() == "device")
        co_return _decryptPayload(payload, co_await _keyBytes());
    bool deviceKeyOk = false;
    std::string plain;
    try {
        plain = _decryptPayload(payload, co_await _keyBytes());
        deviceKeyOk = true;
    } catch (...) {
    }
    if (deviceKeyOk)
        co_return plain;
    plain = _decryptPayload(payload, _legacyKeyBytes());
    co_await writeProfile(file, plain);
    co_return plain;
}

QString ProfileStorage::runtimeCopyName(const QString &path)
{
    return AppPath::profileBaseName(path) + QStringLiteral("-") + QString::number(scheduler().nowMs() * 1000)
           + QStringLiteral("-");
}
