#pragma once

#include <string>

// The cipher of the remote version configuration: Base64 of AES-128-ECB with PKCS7 padding under
// the operator's 16-character key (the operator setting versionConfigKey).
class AESUtil
{
public:
    // The key text in force.
    static std::string key();
    // Throws CloudFormatError with the texts the mirror log line shows.
    static std::string decryptAES(const std::string &text);
    static std::string decryptAES(const std::string &text, const std::string &key);
};
