#include "standin_crypto.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

std::string standinBase64(const std::string &bytes)
{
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
    std::string cipher(plain.size() + 16, '\0');
    int written = 0;
    int tail = 0;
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
