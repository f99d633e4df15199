/*
 * Reads a downloaded body in two attempts. The cleaned text is first parsed as a plain JSON
 * object; only when that yields none is it unwrapped, decrypted and parsed again.
 */
#include "version_response.h"

#include <QString>

#include "cloud/aes_util.h"
#include "common/string_extension.h"
#include "models/cloud_format_error.h"

namespace {

std::optional<Json> jsonObject(const std::string &text)
{
    // With exceptions off, bad input comes back as a discarded value, so cipher text simply moves
    // on to the next attempt.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

} // namespace

CloudVersionModel decodeVersionResponse(const QByteArray &body, const std::string &key)
{
    QString decoded = QString::fromUtf8(body).trimmed();
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded = decoded.mid(1).trimmed();
    std::string text = decoded.toStdString();
    if (text.empty())
        throw CloudFormatError("empty version response");
    if (auto map = jsonObject(text))
        return fromJson<CloudVersionModel>(*map);
    // Cipher text wrapped in a JSON string.
    const Json wrapped = Json::parse(text, nullptr, false);
    // The body "QUJD" with its quotes becomes QUJD; unquoted text, or an all-digit one that parses
    // as a number, is decrypted as it stands.
    if (!wrapped.is_discarded() && wrapped.is_string() && !StringExtension::trimAsciiWhitespace(wrapped.get<std::string>()).empty())
        text = StringExtension::trimAsciiWhitespace(wrapped.get<std::string>());
    auto map = jsonObject(AESUtil::decryptAES(text, key));
    if (!map)
        throw CloudFormatError("invalid version response json");
    return fromJson<CloudVersionModel>(*map);
}
