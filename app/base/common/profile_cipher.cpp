/*
 * Seals text into a tagged, base64-wrapped JSON envelope and opens it again. Sealing encrypts
 * under a fresh IV, computes an HMAC over IV and ciphertext, writes the JSON around them and
 * encodes the result once more; opening peels the layers off in reverse and compares the HMAC
 * before it decrypts. Opening works on a Payload whose fields are views into memory it owns, so
 * the Payload has to outlive their use. The device key is a hash of operator settings and a stored
 * random secret, and stays in g_key until forgetKey clears it.
 */
#include "profile_cipher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "common/app_error.h"
#include "common/operator_settings.h"
#include "common/secure_store.h"
#include "common/string_extension.h"

namespace {

using StringExtension::trimAsciiWhitespaceView;

constexpr int kKeySize = 32;
// Also the AES block size, so the buffers below use it as the room that padding may need.
constexpr int kIvSize = 16;
constexpr int kMacSize = 32;

// The device key once derived (a failed derivation leaves it empty, so the next call retries).
std::optional<QByteArray> g_key;

// AES-256-CBC over `size` bytes at `input` into `out`, which has room for size + one block; gives the
// number of bytes written.
std::size_t aesInto(bool encrypt, const QByteArray &key, const QByteArray &iv, const char *input, std::size_t size,
                    char *out)
{
    // OpenSSL takes both as bare pointers and reads 32 and 16 bytes from them, so a shorter array
    // would be read past its end. The IV may come from a stored payload, hence the same error as
    // for other bad content.
    if (key.size() != kKeySize || iv.size() != kIvSize)
        throw AppError(ProfileCipher::kInvalidContent);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw AppError("Cannot initialise the profile cipher");
    int written = 0;
    int finalLen = 0;
    auto *o = reinterpret_cast<unsigned char *>(out);
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(input),
                         static_cast<int>(size)) != 1)
        throw AppError("Profile cipher failed");
    // Handles the block that Update held back, so it writes behind what is already there.
    // Encrypting 20 bytes, Update writes 16 and Final 16 more, padding included; decrypting those
    // 32, Update writes 16 and Final the last 4. On decryption it fails if the input is not whole
    // blocks or the padding is wrong.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &finalLen) != 1)
        throw AppError(encrypt ? "Profile cipher failed" : "Invalid padding in encrypted profile content");
    return static_cast<std::size_t>(written + finalLen);
}

QByteArray aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const char *input, std::size_t size)
{
    // PKCS#7 adds 1 to 16 bytes, a full block when the input already ends on one: 32 bytes become
    // 48. The array is then cut to what was really written.
    QByteArray out(static_cast<qsizetype>(size) + kIvSize, Qt::Uninitialized);
    out.resize(static_cast<qsizetype>(aesInto(encrypt, key, iv, input, size, out.data())));
    return out;
}

QByteArray sha256(const std::string &text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The array starts uninitialised, so a failed call must throw rather than hand out whatever
    // the memory held.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw AppError("The secure random generator failed");
    return bytes;
}

QByteArray hmacOf(const QByteArray &key, const QByteArray &iv, const QByteArray &ciphertext)
{
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), &EVP_MAC_free);
    // A failed fetch leaves ctx null as well, so the single test of ctx below covers both steps.
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, &EVP_MAC_CTX_free);
    // A writable array because the parameter constructor takes a non-const char pointer; the
    // length 0 passed with it tells OpenSSL to measure the string.
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    QByteArray out(kMacSize, Qt::Uninitialized);
    size_t outLen = 0;
    // IV and ciphertext are fed back to back with no length between them. What fixes the border is
    // the 16-byte IV check in aesInto, so keep that check if either side changes. Sealing and
    // opening both come through here and so agree on the order.
    if (!ctx || EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char *>(key.constData()), key.size(), params) != 1
        || EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(iv.constData()), iv.size()) != 1
        || EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(ciphertext.constData()), ciphertext.size()) != 1
        || EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLen, out.size()) != 1
        || outLen != kMacSize)
        throw AppError("Cannot compute the profile MAC");
    return out;
}

constexpr std::size_t base64Length(std::size_t size)
{
    // Each started group of 3 bytes becomes 4 characters: 20 bytes give 4 * (22 / 3) = 28, and 0
    // bytes give 0.
    return 4 * ((size + 2) / 3);
}

// OpenSSL's block coder: several times faster than a byte-wise one on documents of megabytes.
// Writes base64Length(size) bytes at `out`.
void base64EncodeInto(char *out, const char *data, std::size_t size)
{
    // EVP_EncodeBlock also puts a NUL behind the text, so `out` needs one byte beyond
    // base64Length(size). At the end of a std::string or QByteArray that byte falls on the
    // container's own terminator.
    EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out), reinterpret_cast<const unsigned char *>(data),
                    static_cast<int>(size));
}

std::string base64Encode(const QByteArray &bytes)
{
    std::string out(base64Length(static_cast<std::size_t>(bytes.size())), '\0');
    base64EncodeInto(out.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return out;
}

// Strict standard base64 with padding; nothing when malformed.
std::optional<QByteArray> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Empty text is valid and gives an empty array, which callers can tell from the nullopt of
    // malformed text.
    if (text.empty())
        return QByteArray();
    // EVP_DecodeBlock by itself skips white space around the text, so strictness has to come from
    // this table, which is built on the first call.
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
    // Padding may only be the last one or two characters: "QQ==" passes, while "Q===" and "QQ=A"
    // are refused.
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
    // EVP_DecodeBlock counts padding as decoded zero bytes. "QQ==" reports 3 bytes, and taking off
    // the 2 padding characters leaves the single byte "A".
    out.resize(written - static_cast<int>(padding));
    return out;
}

using PayloadFields = std::vector<std::pair<std::string_view, std::string_view>>;

// A payload of plain text members only ({"k":"v",...}, no escapes), the form every writer of
// this format produces; anything else goes through the full JSON reader. The views point into
// `text`.
std::optional<PayloadFields> parseFlatPayload(std::string_view text)
{
    // The cursor i is shared by both lambdas and the loop; each step leaves it just behind what it
    // has accepted. A nullopt from here is no error, it only sends the caller to the full JSON
    // reader.
    PayloadFields fields;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
            ++i;
    };
    auto string = [&]() -> std::optional<std::string_view> {
        if (i >= text.size() || text[i] != '"')
            return std::nullopt;
        // Stopping at the first quote is enough even for an escaped one: the value then ends in a
        // backslash, and the loop below refuses it.
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view value = text.substr(i + 1, end - i - 1);
        // An escape would have to be decoded into new memory, which a view cannot offer, and raw
        // control characters are not allowed in JSON strings. Both are left to the full reader.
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
            // A repeated member keeps its last value, as the JSON reader does.
            auto same = std::find_if(fields.begin(), fields.end(), [&](const auto &f) { return f.first == *key; });
            if (same != fields.end())
                same->second = *value;
            else
                fields.emplace_back(*key, *value);
            skip();
            // After a comma the loop demands another key, so {"a":"b",} is not accepted.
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
    // Anything but white space behind the closing brace rejects the whole text, not just the rest.
    if (i != text.size())
        return std::nullopt;
    return fields;
}

std::string setting(const char *key)
{
    std::string value = operatorSettings().string(key);
    // Empty counts as missing because these values are hashed into keys: a blank part would
    // quietly produce a different key instead of an error.
    if (value.empty())
        throw AppError(std::string("Missing operator setting ") + key);
    return value;
}

bool isStrictUtf8(QByteArrayView bytes)
{
    return bytes.isValidUtf8();
}

// A decoded payload: its string members as views into the decoded bytes (or into the parsed JSON
// when the payload is not in the flat form). Neither copied nor moved once built: the views point
// into it.
struct Payload
{
    QByteArray bytes;
    // Stays null when the flat reader succeeded; decodePayload uses that to tell the two forms
    // apart.
    nlohmann::ordered_json json;
    PayloadFields fields;

    Payload() = default;
    Payload(const Payload &) = delete;
    Payload &operator=(const Payload &) = delete;

    std::optional<std::string_view> field(std::string_view name) const
    {
        for (const auto &[key, value] : fields)
            if (key == name)
                return value;
        return std::nullopt;
    }
};

void fieldsOfJson(const nlohmann::ordered_json &json, PayloadFields &fields)
{
    // Members that are not strings are left out, so a numeric "iv" is later reported as lacking.
    // The views point into the strings held by `json`, which must stay unchanged while they are in
    // use.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it->is_string())
            fields.emplace_back(it.key(), it->get_ref<const std::string &>());
}

void decodePayloadInto(std::string_view text, Payload &payload)
{
    // Expects text for which isEncrypted holds: the tag's length is cut off without comparing it.
    // White space around the base64, such as a final newline, is dropped here because base64Decode
    // refuses it.
    const std::string_view body = trimAsciiWhitespaceView(text.substr(std::strlen(ProfileCipher::kTag)));
    auto bytes = base64Decode(body);
    if (!bytes)
        throw AppError("Encrypted profile content is not base64");
    if (!isStrictUtf8(*bytes))
        throw AppError("Encrypted profile content is not UTF-8");
    // Moved into the payload before parsing, so that the views made from it refer to memory that
    // lives as long as the payload.
    payload.bytes = std::move(*bytes);
    const std::string_view view(payload.bytes.constData(), static_cast<std::size_t>(payload.bytes.size()));
    if (auto flat = parseFlatPayload(view)) {
        payload.fields = std::move(*flat);
        return;
    }
    // The last argument turns parse exceptions off: bad JSON gives a discarded value, which the
    // is_object test rejects together with arrays and plain values.
    payload.json = nlohmann::ordered_json::parse(view.begin(), view.end(), nullptr, false);
    if (!payload.json.is_object())
        throw AppError("Encrypted profile content is not a JSON object");
    fieldsOfJson(payload.json, payload.fields);
}

QByteArray base64Field(const Payload &payload, const char *name)
{
    const auto value = payload.field(name);
    if (!value)
        throw AppError(std::string("Encrypted profile content lacks \"") + name + "\"");
    auto decoded = base64Decode(*value);
    if (!decoded)
        throw AppError(std::string("Encrypted profile content has a malformed \"") + name + "\"");
    return std::move(*decoded);
}

std::string decryptFields(const Payload &payload, const QByteArray &key)
{
    // All three fields are decoded before any key is used, so a missing or malformed one is
    // reported by name and not as a wrong key.
    const QByteArray iv = base64Field(payload, "iv");
    const QByteArray data = base64Field(payload, "data");
    const QByteArray mac = base64Field(payload, "mac");
    // The MAC is checked before decryption, so a wrong key or altered data normally ends here with
    // kInvalidContent and does not surface as a padding error.
    const QByteArray expected = hmacOf(key, iv, data);
    // Length first, then a comparison whose time does not depend on where the bytes differ.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.constData(), expected.constData(), expected.size()) != 0)
        throw AppError(ProfileCipher::kInvalidContent);
    std::string plain;
    plain.resize(static_cast<std::size_t>(data.size()) + kIvSize);
    // The argument is evaluated first: aesInto fills the enlarged string and the outer resize then
    // cuts it to the length returned. A 32-byte ciphertext gets a 48-byte buffer and may end as 20
    // bytes of text.
    plain.resize(aesInto(false, key, iv, data.constData(), static_cast<std::size_t>(data.size()), plain.data()));
    if (isStrictUtf8(plain))
        return plain;
    return QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size())).toStdString(); // malformed sequences become U+FFFD
}

// The stored form of `size` bytes of text: the tag, then base64 of the JSON wrapper whose "data"
// is base64 of the ciphertext. Each layer is encoded straight into its final buffer.
QByteArray sealBytes(const QByteArray &key, const char *text, std::size_t size, const std::string &keyLabel)
{
    // A new IV for each call, so sealing the same text twice gives different results.
    const QByteArray iv = randomBytes(kIvSize);
    const QByteArray ciphertext = aes(true, key, iv, text, size);
    const QByteArray mac = hmacOf(key, iv, ciphertext);
    // Compact JSON written directly: base64 texts need no escaping, and the label is one of ours.
    const std::string head = "{\"key\":" + nlohmann::ordered_json(keyLabel).dump() + ",\"iv\":\"" + base64Encode(iv) +
                             "\",\"data\":\"";
    const std::string tail = "\",\"mac\":\"" + base64Encode(mac) + "\"}";
    const std::size_t dataLength = base64Length(static_cast<std::size_t>(ciphertext.size()));
    QByteArray payload(static_cast<qsizetype>(head.size() + dataLength + tail.size()), Qt::Uninitialized);
    char *p = payload.data();
    std::memcpy(p, head.data(), head.size());
    // This must come before the tail is copied: the encoder's closing NUL lands on the first byte
    // of the tail's place, and the copy then overwrites it.
    base64EncodeInto(p + head.size(), ciphertext.constData(), static_cast<std::size_t>(ciphertext.size()));
    std::memcpy(p + head.size() + dataLength, tail.data(), tail.size());

    const std::size_t tagLength = std::strlen(ProfileCipher::kTag);
    const std::size_t payloadSize = static_cast<std::size_t>(payload.size());
    // For 20 bytes of text labelled "device", the ciphertext is 32 bytes and its base64 44. With a
    // head of 56 and a tail of 55 the payload has 155 bytes, which encode to 208, and the 18-byte
    // tag makes 226.
    QByteArray file(static_cast<qsizetype>(tagLength + base64Length(payloadSize)), Qt::Uninitialized);
    std::memcpy(file.data(), ProfileCipher::kTag, tagLength);
    base64EncodeInto(file.data() + tagLength, payload.constData(), payloadSize);
    return file;
}

// A payload under the device key, or else the legacy key (asked for only then). A payload
// labelled with the device key never falls back.
template<typename DeviceKey, typename LegacyKey>
ProfileCipher::Decrypted decryptStoredFields(const Payload &payload, DeviceKey &&device, LegacyKey &&legacy)
{
    // Here a failure goes straight to the caller. A payload with another label, or with none,
    // takes the path below.
    if (payload.field("key") == std::optional<std::string_view>("device"))
        return {decryptFields(payload, device()), false};
    try {
        // Any failure leads on to the legacy key, including one thrown by device() itself. If the
        // legacy key fails too, its error is the one the caller sees.
        return {decryptFields(payload, device()), false};
    } catch (...) {
    }
    return {decryptFields(payload, legacy()), true};
}

std::string deviceSecret()
{
    // A read error propagates: creating a secret after a failed read would orphan every profile.
    auto stored = secureStore().read(ProfileCipher::kSecretItem);
    // An empty stored value is treated like an absent one and replaced by a new secret.
    if (stored && !stored->empty())
        return *stored;
    std::string secret = base64Encode(randomBytes(32));
    // Written before it is returned, so if the write throws, no key gets derived from a secret
    // that was not kept.
    secureStore().write(ProfileCipher::kSecretItem, secret);
    return secret;
}

} // namespace

// The tag has to be the very first bytes; text with white space in front of it counts as not
// encrypted.
bool ProfileCipher::isEncrypted(std::string_view text)
{
    return text.starts_with(kTag);
}

QByteArray ProfileCipher::seal(const QByteArray &key, const char *text, std::size_t size, const std::string &keyLabel)
{
    return sealBytes(key, text, size, keyLabel);
}

std::string ProfileCipher::encryptWithKey(const QByteArray &key, const std::string &text, const std::string &keyLabel)
{
    return sealBytes(key, text.data(), text.size(), keyLabel).toStdString();
}

// The payload's key label is not consulted: whether the key fits is decided by the MAC alone.
std::string ProfileCipher::decrypt(std::string_view stored, const QByteArray &key)
{
    Payload payload;
    decodePayloadInto(stored, payload);
    return decryptFields(payload, key);
}

ProfileCipher::Decrypted ProfileCipher::decryptStored(std::string_view stored, const KeySource &deviceKey,
                                                      const KeySource &legacyKey)
{
    Payload payload;
    // Decoding comes first, so malformed content throws before either key source is called.
    decodePayloadInto(stored, payload);
    return decryptStoredFields(payload, deviceKey, legacyKey);
}

// Reads the envelope without a key: nothing is decrypted and the MAC is not checked.
nlohmann::ordered_json ProfileCipher::decodePayload(std::string_view stored)
{
    Payload payload;
    decodePayloadInto(stored, payload);
    if (!payload.json.is_null())
        return std::move(payload.json);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // The flat form holds only views into `payload`, which ends with this call, so names and
    // values are copied into strings.
    for (const auto &[key, value] : payload.fields)
        object[std::string(key)] = std::string(value);
    return object;
}

// SHA-256 yields exactly the 32 bytes that aesInto demands. The order of the parts and the
// separators belong to the key: changing them makes files sealed under it unreadable.
QByteArray ProfileCipher::legacyKey()
{
    return sha256(setting("profileKeyApplicationId") + "|" + setting("profileKeyShortCode") + "|"
                  + setting("profileKeyLegacyStorageLabel"));
}

QByteArray ProfileCipher::deviceKey()
{
    // The secure store answers synchronously, so one derivation runs to its end before any other
    // caller can ask: there is never a second one in flight. Only a success is remembered.
    if (!g_key) {
        const std::string secret = deviceSecret();
        // Differs from the legacy key in its label setting and in the appended secret. If a
        // setting is missing the throw comes before the assignment, and g_key stays empty.
        g_key = sha256(setting("profileKeyApplicationId") + "|" + setting("profileKeyShortCode") + "|"
                       + setting("profileKeyStorageLabel") + "|" + secret);
    }
    return *g_key;
}

// The next deviceKey call reads the store again. If the secret is gone by then, a new one is made,
// and profiles sealed under the old key no longer open with it.
void ProfileCipher::forgetKey()
{
    g_key.reset();
}
