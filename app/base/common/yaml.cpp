#include "yaml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "common/string_extension.h"

namespace {

using StringExtension::toLowerAscii;

using Json = nlohmann::ordered_json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte order mark is dropped by readers wherever a stream may start: always escaped.
        if (text.compare(i, 3, kByteOrderMark) == 0) {
            out += "\\uFEFF";
            i += 2;
            continue;
        }
        // Line and paragraph separators and C1 controls may be read as breaks or refused raw.
        if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(static_cast<unsigned char>(text[i + 1])));
            out += escape;
            i += 1;
            continue;
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += '\t'; break;
        default:
            // A raw control character would be folded or rejected by the reader.
            if (c < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(c));
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// Whether a literal block gives the text back exactly. A carriage return reads as a line break
// there, control characters (C0, DEL, C1) and the Unicode line and paragraph separators are not
// carried as they are, and a byte order mark is dropped: such texts are written quoted, with
// escapes, instead.
bool literalCarries(const std::string &text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\t')
            continue;
        if (c < 0x20 || c == 0x7F)
            return false;
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F)
            return false;
        if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0 ||
            text.compare(i, 3, kByteOrderMark) == 0)
            return false;
    }
    return true;
}

// Whether a key reads back as the same text when written plain in a block mapping.
bool isPlainSafeKey(const std::string &key)
{
    if (key.empty())
        return false;
    static constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
    const unsigned char first = static_cast<unsigned char>(key.front());
    if (kIndicators.find(char(first)) != std::string_view::npos || first == ' ' || std::isdigit(first))
        return false;
    if (key.back() == ' ' || key.back() == ':')
        return false;
    if (std::any_of(key.begin(), key.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return false;
    if (key.find(": ") != std::string::npos || key.find(" #") != std::string::npos)
        return false;
    if (!literalCarries(key))
        return false; // a reader drops a byte order mark at the start of the file (found by fuzzing)
    if (key.starts_with("<<"))
        return false; // the merge key would pull in another mapping
    if (key.starts_with("..."))
        return false; // at the start of a line, "... " ends the document (found by fuzzing)
    static const std::array<std::string, 14> kLookAlikes{"null", "~", "true", "false", "yes", "no", "on", "off",
                                                          "y", "n", ".inf", "+.inf", "-.inf", ".nan"};
    const std::string lower = toLowerAscii(key);
    if (std::find(kLookAlikes.begin(), kLookAlikes.end(), lower) != kLookAlikes.end())
        return false;
    auto digitAt = [&key](std::size_t i) { return i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])); };
    if (first == '+' && (digitAt(1) || (key.size() > 1 && key[1] == '.' && digitAt(2))))
        return false; // a signed number
    if (first == '.' && digitAt(1))
        return false;
    return true;
}

std::string keyText(const std::string &key)
{
    return isPlainSafeKey(key) ? key : quoted(key);
}

// A key written before its ":" on the same line (an implicit key) may be at most 1024 characters
// long; readers refuse a longer one. The written bytes are counted, never fewer than characters.
constexpr std::size_t kImplicitKeyLimit = 1024;

// The key and its ":", in the explicit form ("? key" on a line of its own) when it is too long to
// stand before the ":" (found by fuzzing).
std::string keyEntry(const std::string &key, int indent)
{
    const std::string text = keyText(key);
    if (text.size() <= kImplicitKeyLimit)
        return text + ":";
    return "? " + text + "\n" + std::string(std::size_t(indent), ' ') + ":";
}

std::string scalar(const Json &value)
{
    if (value.is_null())
        return "null";
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_string())
        return quoted(value.get_ref<const std::string &>());
    if (value.is_array())
        return "[]";
    if (value.is_object())
        return "{}";
    return value.dump();
}

bool isMultiline(const Json &value)
{
    if (!value.is_string())
        return false;
    const std::string &text = value.get_ref<const std::string &>();
    return text.find('\n') != std::string::npos && literalCarries(text);
}

bool isBlock(const Json &value)
{
    return (value.is_object() || value.is_array()) && !value.empty();
}

// The header and the lines of a literal block; the caller has written what precedes the header.
void writeLiteral(const std::string &text, int indent, std::string &out)
{
    std::string body = text;
    const bool endsWithBreak = body.ends_with('\n');
    if (endsWithBreak)
        body.pop_back();
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const auto end = body.find('\n', start);
        lines.push_back(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    out += '|';
    // A first content line that starts with a blank would otherwise set the block's indentation.
    const auto firstContent = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return !l.empty(); });
    if (firstContent != lines.end() && firstContent->front() == ' ')
        out += "2";
    // Clipping keeps one final line break: empty lines at the end need "keep".
    if (!endsWithBreak)
        out += '-';
    else if (body.empty() || body.ends_with('\n'))
        out += '+';
    out += '\n';
    const std::string pad(std::size_t(indent + 2), ' ');
    for (const auto &line : lines) {
        if (!line.empty())
            out += pad + line;
        out += '\n';
    }
}

void writeList(const Json &list, int indent, bool inlineFirst, std::string &out);

void writeMap(const Json &map, int indent, bool inlineFirst, std::string &out)
{
    bool first = true;
    for (const auto &[key, value] : map.items()) {
        if (!(first && inlineFirst))
            out += std::string(std::size_t(indent), ' ');
        first = false;
        out += keyEntry(key, indent);
        if (value.is_object() && !value.empty()) {
            out += '\n';
            writeMap(value, indent + 2, false, out);
        } else if (value.is_array() && !value.empty()) {
            out += '\n';
            writeList(value, indent + 2, false, out);
        } else if (isMultiline(value)) {
            out += ' ';
            writeLiteral(value.get_ref<const std::string &>(), indent, out);
        } else {
            out += ' ' + scalar(value) + '\n';
        }
    }
}

void writeList(const Json &list, int indent, bool inlineFirst, std::string &out)
{
    bool first = true;
    for (const auto &item : list) {
        if (!(first && inlineFirst))
            out += std::string(std::size_t(indent), ' ');
        first = false;
        out += "- ";
        if (item.is_object() && !item.empty())
            writeMap(item, indent + 2, true, out);
        else if (item.is_array() && !item.empty())
            writeList(item, indent + 2, true, out);
        else if (isMultiline(item))
            writeLiteral(item.get_ref<const std::string &>(), indent, out);
        else
            out += scalar(item) + '\n';
    }
}

} // namespace

namespace Yaml {

std::string encode(const Json &value)
{
    std::string out;
    if (value.is_object() && isBlock(value))
        writeMap(value, 0, false, out);
    else if (value.is_array() && isBlock(value))
        writeList(value, 0, false, out);
    else if (isMultiline(value))
        writeLiteral(value.get_ref<const std::string &>(), 0, out);
    else
        out = scalar(value) + '\n';
    return out;
}

} // namespace Yaml
