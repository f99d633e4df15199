#pragma once

#include <string>

// The operator's cipher of the remote version configuration, as the mirrors publish it: Base64 of
// AES-128-ECB with PKCS7 padding under a 16-character key.
std::string standinEncryptVersionConfig(const std::string &plain, const std::string &key);
std::string standinBase64(const std::string &bytes);
