#pragma once

#include <string>

// The operator's cipher of the remote version configuration, as the mirrors publish it: Base64 of
// AES-128-ECB with PKCS7 padding under a 16-character key.
std::string standinEncryptVersionConfig(const std::string &plain, const std::string &key);
std::string standinBase64(const std::string &bytes);
std::string standinBase64Decode(const std::string &text);

// The operator's cipher of the DDNS map: AES-256-GCM under the 32-byte key given as Base64, with
// the 12-byte nonce; the result is the cipher text with the 16-byte tag appended (raw bytes).
std::string standinEncryptDdnsGcm(const std::string &plain, const std::string &keyBase64, const std::string &nonce);
