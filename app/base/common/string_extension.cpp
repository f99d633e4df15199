/*
 * Tests, hashes, decodes, measures and trims UTF-8 strings. decodeJson() picks its thread by
 * utf16Length(), and both routes go through decodeNow(), which returns a parse error as data. The
 * trimming functions differ in what they count as blank: trimSpaces() knows four characters, the
 * ASCII pair adds form feed and vertical tab, and the Unicode one follows Qt. takeFirstValid()
 * builds on the Unicode one.
 */
#include "string_extension.h"

#include "common/background.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "app_error.h"

namespace StringExtension {

bool isUrl(const std::string &text)
{
    return text.starts_with("http://") || text.starts_with("https://") || text.starts_with("ftp://");
}

bool isSvg(const std::string &text)
{
    return text.ends_with(".svg");
}

std::string toMd5(const std::string &text)
{
    const auto digest = QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                 QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

std::optional<std::string> getBase64(const std::string &text)
{
    // The payload runs from the marker to the first line break or the end:
    // "data:image/png;base64,QUJD" gives "ABC". A missing marker, an empty payload and invalid
    // Base64 all give no value.
    const auto marker = text.find("base64,");
    if (marker == std::string::npos)
        return std::nullopt;
    const auto start = marker + 7;
    const auto end = text.find_first_of("\r\n", start);
    const std::string encoded = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (encoded.empty())
        return std::nullopt;
    // The abort flag makes one invalid character fail the whole decode; by default Qt skips such
    // characters and returns altered bytes.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded.toStdString();
}

std::size_t utf16Length(const std::string &text)
{
    // Counts without converting the text. An ASCII letter, a two-byte letter and a four-byte
    // emoji, seven bytes in all, give 1 + 1 + 2 = 4. This holds for well-formed UTF-8.
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++units; // a lead byte starts one code point
        if (c >= 0xF0)
            ++units; // four-byte sequences need a surrogate pair
    }
    return units;
}

namespace {

struct Decoded
{
    nlohmann::ordered_json value;
    // Empty after a successful parse; decodeJson() uses that to tell the two outcomes apart.
    std::string error;
};

Decoded decodeNow(const std::string &text)
{
    try {
        // The ordered type keeps object keys in the order of the text, where plain nlohmann::json
        // would sort them.
        return {nlohmann::ordered_json::parse(text), {}};
    } catch (const std::exception &e) {
        return {{}, e.what()};
    }
}

} // namespace

QCoro::Task<nlohmann::ordered_json> decodeJson(std::string text)
{
    Decoded decoded;
    if (utf16Length(text) >= kBackgroundDecodeLength) {
        // The worker owns its copy of the text; errors come back as data, never across threads.
        // (A separate statement: g++ 12 mishandles temporaries inside a co_await expression.)
        auto job = runInBackground([owned = std::move(text)] { return decodeNow(owned); });
        decoded = co_await std::move(job);
    } else {
        decoded = decodeNow(text);
    }
    // Both routes meet here, so the caller gets the same AppError with the parser's message
    // whichever thread did the work.
    if (!decoded.error.empty())
        throw AppError(decoded.error);
    co_return std::move(decoded.value);
}

namespace {

std::string trimmedOf(const std::string &text, const char *blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // A non-blank character exists at this point, so the search cannot fail and last is at least
    // first.
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string trimSpaces(const std::string &text)
{
    return trimmedOf(text, " \t\r\n");
}

std::string trimAsciiWhitespace(std::string_view text)
{
    return std::string(trimAsciiWhitespaceView(text));
}

// The result points into the caller's characters and is valid only as long as they are;
// trimAsciiWhitespace() returns a copy instead.
std::string_view trimAsciiWhitespaceView(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string trimUnicodeWhitespace(const std::string &text)
{
    // trimmed() also strips blanks outside ASCII, such as the no-break space, which is why the
    // text goes through QString.
    return QString::fromStdString(text).trimmed().toStdString();
}

std::string trimSpacesOrEmpty(const std::optional<std::string> &text)
{
    return text ? trimSpaces(*text) : std::string();
}

std::string trimUnicodeWhitespaceOrEmpty(const std::optional<std::string> &text)
{
    return text ? trimUnicodeWhitespace(*text) : std::string();
}

bool isAsciiBlank(std::string_view text)
{
    return trimAsciiWhitespaceView(text).empty();
}

namespace {
bool isBidiOverride(char16_t c)
{
    // These direction marks are in Unicode's format category, so the category test in
    // withoutControlCharacters() would let them through.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

std::string withoutControlCharacters(const std::string &text)
{
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString kept;
    kept.reserve(decoded.size());
    for (const QChar c : decoded) {
        // Tabs and line breaks are control characters too and vanish without a space in their
        // place: "a\tb" becomes "ab".
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph || isBidiOverride(c.unicode()))
            continue;
        kept.append(c);
    }
    return kept.toStdString();
}

std::string toUpperAscii(std::string text)
{
    for (auto &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string toLowerAscii(std::string text)
{
    for (auto &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace StringExtension

namespace StringNullExt {

namespace {
using StringExtension::trimUnicodeWhitespace;
}

std::string takeFirstValid(const std::optional<std::string> &text, const std::vector<std::optional<std::string>> &others)
{
    // Text made only of blanks counts as missing, and the winner is returned trimmed: blanks, then
    // no value, then " b " gives "b".
    if (text && !trimUnicodeWhitespace(*text).empty())
        return trimUnicodeWhitespace(*text);
    for (const auto &other : others) {
        if (other && !trimUnicodeWhitespace(*other).empty())
            return trimUnicodeWhitespace(*other);
    }
    return "";
}

} // namespace StringNullExt
