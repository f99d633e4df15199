#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QByteArray>

#include <nlohmann/json.hpp>

// Profile documents and sign-in secrets at rest: "VANTOR_PROFILE_V1:" followed by base64 of a
// compact JSON object {"key","iv","data","mac"} holding AES-256-CBC (PKCS#7) ciphertext and an
// HMAC-SHA256 over IV and ciphertext, under a key derived from a per-device secret kept in the
// secure store (or, for files of older versions, the legacy key derived from the operator's
// settings alone). Everything here is synchronous; callers choose the thread.
class ProfileCipher
{
public:
    static constexpr const char *kTag = "VANTOR_PROFILE_V1:";
    static constexpr const char *kSecretItem = "medjxl_qanvweb_vojapmb_zkatij_g7";
    static constexpr const char *kInvalidContent = "Invalid encrypted profile content";

    ProfileCipher() = delete;

    static bool isEncrypted(std::string_view text);

    // The stored form of `size` bytes of text under `key`, labelled `keyLabel`.
    static QByteArray seal(const QByteArray &key, const char *text, std::size_t size, const std::string &keyLabel);
    static std::string encryptWithKey(const QByteArray &key, const std::string &text,
                                      const std::string &keyLabel = "device");
    // The text of a stored form under `key`. Throws AppError when it is malformed or the key does
    // not open it.
    static std::string decrypt(std::string_view stored, const QByteArray &key);
    // A stored form under the device key, or else the legacy key (asked for only then; the text is
    // then due to be stored again under the device key). A payload labelled with the device key
    // never falls back. Throws AppError when neither key opens it.
    struct Decrypted
    {
        std::string plain;
        bool legacyKey = false;
    };
    using KeySource = std::function<QByteArray()>;
    static Decrypted decryptStored(std::string_view stored, const KeySource &deviceKey, const KeySource &legacyKey);
    // The JSON object inside a stored form (its members as written).
    static nlohmann::ordered_json decodePayload(std::string_view stored);

    // The device key (32 bytes), derived once per process from the secret in the secure store
    // (made on first use); a failed derivation is forgotten so the next call tries again. Throws
    // when the secure store cannot be read.
    static QByteArray deviceKey();
    // Forgets the memoised device key (after the secret is removed, or a test swaps the store).
    static void forgetKey();
    static QByteArray legacyKey();
};
