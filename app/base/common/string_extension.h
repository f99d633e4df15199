#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace StringExtension {

// Texts of at least this many UTF-16 units are decoded on a background worker.
inline constexpr std::size_t kBackgroundDecodeLength = 51200;

// Starts with http://, https:// or ftp:// (case-sensitive).
bool isUrl(const std::string &text);
bool isSvg(const std::string &text);
// MD5 of the UTF-8 bytes, 32 lower-case hex digits.
std::string toMd5(const std::string &text);
// The bytes behind "base64," in a data URI; none when absent or undecodable.
std::optional<std::string> getBase64(const std::string &text);

// Without leading and trailing blanks, tabs and line ends (configuration texts are ASCII-spaced).
std::string trimSpaces(const std::string &text);
// Without the C locale's white space around it (also form feeds and vertical tabs), for payloads
// that servers wrap loosely, such as base64 cipher text, and for values read from outside.
std::string trimAsciiWhitespace(std::string_view text);
// The same, as a view into `text`.
std::string_view trimAsciiWhitespaceView(std::string_view text);
// Without Unicode white space around it (what QString::trimmed removes), for texts people type.
std::string trimUnicodeWhitespace(const std::string &text);
// The trims above of a text that may be absent; "" when it is.
std::string trimSpacesOrEmpty(const std::optional<std::string> &text);
std::string trimUnicodeWhitespaceOrEmpty(const std::optional<std::string> &text);
// Empty or only the C locale's white space (the blanks trimAsciiWhitespace removes).
bool isAsciiBlank(std::string_view text);
// The text without control characters (C0, DEL, C1, line and paragraph separators) and without
// the bidirectional embedding, override and isolate marks (U+202A to U+202E, U+2066 to U+2069),
// which make a name read otherwise than it is ("\u202Egpj.exe" shows as "exe.jpg"); bytes that
// are not UTF-8 become U+FFFD. For anything from outside that reaches a label or a terminal.
std::string withoutControlCharacters(const std::string &text);
// ASCII letters in upper or lower case; other bytes stay as they are.
std::string toUpperAscii(std::string text);
std::string toLowerAscii(std::string text);

// Length of a UTF-8 text in UTF-16 units (what the decoding threshold counts).
std::size_t utf16Length(const std::string &text);

// Decodes JSON; long texts on a background worker so the event loop stays responsive. Throws the
// JSON reader's error for malformed text.
QCoro::Task<nlohmann::ordered_json> decodeJson(std::string text);

// Decodes JSON and casts it to T (a type nlohmann can convert to).
template<typename T>
QCoro::Task<T> commonToJSON(std::string text)
{
    auto value = co_await decodeJson(std::move(text));
    if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
        co_return value;
    else
        co_return value.template get<T>();
}

} // namespace StringExtension

namespace StringNullExt {
// The first non-blank of text and then the list's entries, trimmed; "" when all are blank.
std::string takeFirstValid(const std::optional<std::string> &text,
                           const std::vector<std::optional<std::string>> &others);
} // namespace StringNullExt
