/*
 * Turns Base64 ciphertext into UTF-8 text. The one-argument decryptAES adds the configured key and
 * passes on to the two-argument one, which checks the Base64, the length and the key size before
 * OpenSSL sees them.
 */
#include "aes_util.h"

#include <memory>

#include <QByteArray>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "cloud/cloud_errors.h"
#include "common/operator_settings.h"
#include "common/string_extension.h"

std::string AESUtil::key()
{
    return operatorSettings().string("versionConfigKey");
}

std::string AESUtil::decryptAES(const std::string &text)
{
    return decryptAES(text, key());
}

std::string AESUtil::decryptAES(const std::string &text, const std::string &keyText)
{
    // Surrounding whitespace has to go first, because the strict decoding below rejects characters
    // outside the Base64 alphabet instead of skipping them.
    const std::string input = StringExtension::trimAsciiWhitespace(text);
    if (input.empty())
        throw CloudFormatError("empty AES ciphertext");
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(input),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw CloudFormatError("invalid AES ciphertext base64: " + input.substr(0, 64));
    const QByteArray &bytes = *decoded;
    // PKCS7 adds at least one byte, so even an empty text encrypts to one full 16-byte block.
    if (bytes.isEmpty() || bytes.size() % 16 != 0)
        throw CloudFormatError("invalid AES ciphertext length: " + std::to_string(bytes.size()));
    if (keyText.size() != 16)
        throw CloudFormatError("invalid AES ciphertext: the key is not 16 bytes");

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(static_cast<size_t>(bytes.size()) + 16, '\0');
    int written = 0;
    int tail = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(keyText.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, keyBytes, nullptr) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                          reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<int>(bytes.size())) != 1)
        throw CloudFormatError("invalid AES ciphertext: decryption failed");
    // A final block whose padding does not check out: the key or the text is wrong.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &tail) != 1) {
        // OpenSSL queues errors per thread; a leftover entry could be taken for the failure of a
        // later call.
        ERR_clear_error();
        throw CloudFormatError("invalid AES ciphertext range");
    }
    // With 32 bytes of input the update writes 16 and holds back the last block; the final call
    // adds the 0 to 15 bytes that remain of it without padding.
    plain.resize(static_cast<size_t>(written + tail));
    // Malformed UTF-8 becomes U+FFFD: a stray byte in one text must not cost the whole answer.
    return QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size())).toStdString();
}
