#include "standin_crypto.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

std::string standinBase64(const std::string &bytes)
{
    // Four characters for every started group of three bytes, plus one for the terminating NUL
    // that EVP_EncodeBlock writes: 12 bytes need 17. The returned length leaves the NUL out, so
    // the resize drops it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                       reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string standinEncryptVersionConfig(const std::string &plain, const std::string &key)
{
    if (key.size() != 16)
        throw std::runtime_error("the version configuration key must have 16 characters");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough: 20 bytes become 32, and a full
    // block of 16 also becomes 32.
    std::string cipher(plain.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    // The checks stop at the first failure, so a null context is never used. The final call writes
    // the padded last block right behind the bytes already written.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char *>(key.data()),
                           nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &written,
                          reinterpret_cast<const unsigned char *>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()) + written, &tail) != 1)
        throw std::runtime_error("encryption failed");
    cipher.resize(static_cast<size_t>(written + tail));
    return standinBase64(cipher);
}

std::string standinBase64Decode(const std::string &text)
{
    std::string out(3 * (text.size() / 4) + 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                       reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        throw std::runtime_error("invalid base64");
    // A 32-byte key is 44 characters ending in one "=": the decoder reports 33, and one is taken
    // off.
    std::size_t size = static_cast<std::size_t>(length);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (text.size() >= 1 && text[text.size() - 1] == '=')
        --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        --size;
    out.resize(size);
    return out;
}

std::string standinEncryptDdnsGcm(const std::string &plain, const std::string &keyBase64, const std::string &nonce)
{
    const std::string key = standinBase64Decode(keyBase64);
    if (key.size() != 32 || nonce.size() != 12)
        throw std::runtime_error("the DDNS key must have 32 bytes and the nonce 12");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The 16 extra bytes hold the authentication tag, as GCM adds no padding: 5 bytes of text give
    // 21 in all.
    std::string sealed(plain.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    // The order matters: the cipher is chosen before the nonce length can be set, key and nonce
    // follow, and the tag can be read only after the final call. It is placed directly behind the
    // cipher text, where the receiver has to split it off.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.data()),
                           reinterpret_cast<const unsigned char *>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(sealed.data()), &written,
                          reinterpret_cast<const unsigned char *>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(sealed.data()) + written, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16,
                            reinterpret_cast<unsigned char *>(sealed.data()) + written + tail) != 1)
        throw std::runtime_error("encryption failed");
    sealed.resize(static_cast<size_t>(written + tail) + 16);
    return sealed;
}
