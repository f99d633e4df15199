/*
 * Turns durations, header values, locale names, labels and network interfaces into the short texts
 * the application shows or stores. The time functions share one two-digit formatter. A file name
 * passes through a parameter parser, then percent decoding for the extended form, then the removal
 * of control characters. The address choice scores the interfaces first and then searches them in
 * two passes. Nothing is kept between calls except a compiled pattern.
 */
#include "utils.h"

#include <cmath>
#include <regex>

#include <QStringDecoder>

#include "app_error.h"
#include "scheduler.h"
#include "string_extension.h"

std::string Utils::getDateStringLast2(std::int64_t value)
{
    // The extra zero guarantees two characters to cut: 7 becomes "07", 42 becomes "042" and then
    // "42", 123 ends as "23".
    const std::string text = "0" + std::to_string(value);
    return text.substr(text.size() - 2);
}

std::string Utils::getTimeText(std::optional<std::int64_t> milliseconds)
{
    if (!milliseconds)
        return "00:00:00";
    // 3,725,000 ms is 3725 s: 1 hour, 62.08 minutes modulo 60 gives 2, and 5 seconds remain, so
    // "01:02:05". The casts drop fractions instead of rounding up.
    const double seconds = double(*milliseconds) / 1000.0;
    const auto hours = std::int64_t(seconds / 3600);
    // The formatter keeps two digits only, so without this cap 100 hours would read as "00".
    if (hours > 99)
        return "99:59:59";
    const auto minutes = std::int64_t(std::fmod(seconds / 60, 60));
    const auto secs = std::int64_t(std::fmod(seconds, 60));
    return getDateStringLast2(hours) + ":" + getDateStringLast2(minutes) + ":" + getDateStringLast2(secs);
}

std::string Utils::getTimeDifference(const QDateTime &since)
{
    const std::int64_t ms = since.msecsTo(scheduler().now());
    // Whole seconds from here on: 59,999 ms still reads "00:00:59".
    const std::int64_t totalSeconds = ms / 1000;
    const std::int64_t hours = totalSeconds / 3600;
    const std::int64_t minutes = (totalSeconds / 60) % 60;
    const std::int64_t seconds = totalSeconds % 60;
    return getDateStringLast2(hours) + ":" + getDateStringLast2(minutes) + ":" + getDateStringLast2(seconds);
}

namespace {

using StringExtension::toLowerAscii;

// HTTP's optional white space around header parts is blanks and tabs only (line ends are framing).
std::string trimHeaderWhitespace(const std::string &text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The parameters of a header value such as: attachment; filename="a b.yaml"; filename*=UTF-8''x
// Names are case-insensitive; a value is a token or a quoted string with backslash escapes.
std::vector<std::pair<std::string, std::optional<std::string>>> headerParameters(const std::string &value)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> params;
    // What stands before the first ';' (the disposition type) is skipped; a value without ';' has
    // no parameters.
    std::size_t pos = value.find(';');
    while (pos != std::string::npos && pos < value.size()) {
        ++pos; // past ';'
        const std::size_t nameEnd = value.find_first_of("=;", pos);
        std::string name = toLowerAscii(trimHeaderWhitespace(value.substr(pos, nameEnd == std::string::npos ? std::string::npos : nameEnd - pos)));
        // A name without '=' is kept with no value, which differs from an empty value; a stretch
        // with nothing between two semicolons is dropped.
        if (nameEnd == std::string::npos || value[nameEnd] == ';') {
            if (!name.empty())
                params.emplace_back(name, std::nullopt);
            // Either the next ';', which the loop steps past, or npos, which ends it.
            pos = nameEnd;
            continue;
        }
        pos = nameEnd + 1;
        while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
            ++pos;
        std::string parsed;
        // Inside quotes a ';' belongs to the value, so the closing quote has to be found before
        // the next separator is looked for.
        if (pos < value.size() && value[pos] == '"') {
            ++pos;
            while (pos < value.size() && value[pos] != '"') {
                // The backslash is skipped and the byte after it taken as it is, so \" adds a
                // quote instead of ending the value.
                if (value[pos] == '\\' && pos + 1 < value.size())
                    ++pos;
                parsed.push_back(value[pos++]);
            }
            // Whatever follows the closing quote up to the next ';' is ignored. An unclosed quote
            // has used up the text, so this gives npos.
            pos = value.find(';', pos);
        } else {
            const std::size_t end = value.find(';', pos);
            parsed = trimHeaderWhitespace(value.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            pos = end;
        }
        params.emplace_back(name, parsed);
    }
    return params;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecodeUtf8(const std::string &text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%4" at the end gives -1 and throws, as "%G1"
        // does.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            throw AppError("Illegal percent encoding in URI");
        // For "%C3" this is 12 * 16 + 3 = 195, one byte of what may be a longer UTF-8 character.
        // That is why validity is checked only once all bytes are collected.
        bytes.push_back(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        throw AppError("Invalid UTF-8 in percent-encoded text");
    return decoded.toStdString();
}

} // namespace

std::optional<std::string> Utils::getFileNameForDisposition(const std::optional<std::string> &value)
{
    if (!value)
        return std::nullopt;
    const auto params = headerParameters(*value);
    // The first of several equal names wins. Null means the parameter is absent, a pointer to an
    // empty optional that it had no '='. The pointer refers into params and must not outlive it.
    auto find = [&params](const char *name) -> const std::optional<std::string> * {
        for (const auto &[key, parameter] : params) {
            if (key == name)
                return &parameter;
        }
        return nullptr;
    };
    // The name comes from the server: control characters (line breaks, terminal escapes) never
    // reach a label, and a name that is nothing else counts as absent.
    auto clean = [](const std::string &name) -> std::optional<std::string> {
        std::string text = StringExtension::withoutControlCharacters(name);
        if (StringExtension::trimSpaces(text).empty())
            return std::nullopt;
        return text;
    };
    if (const auto *extended = find("filename*"); extended && *extended) {
        // The charset before the two quotes is dropped without being looked at: UTF-8''a%20b.yaml
        // gives "a b.yaml". Without the quotes the plain filename is used.
        const auto split = (*extended)->find("''");
        if (split != std::string::npos) {
            const std::string rest = (*extended)->substr(split + 2);
            // A malformed extended name is ignored like an absent one: the document still counts.
            try {
                if (auto name = clean(percentDecodeUtf8(rest.substr(0, rest.find("''")))))
                    return name;
            } catch (const AppError &) {
            }
        }
    }
    if (const auto *plain = find("filename"); plain && *plain)
        return clean(**plain);
    return std::nullopt;
}

std::optional<LocaleParts> Utils::getLocaleForString(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    // Empty parts are kept, so they count when the form is chosen below: "zh_" has two parts, the
    // second one empty.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text->find('_', start);
        parts.push_back(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    switch (parts.size()) {
    case 1:
        return LocaleParts{parts[0], std::nullopt, std::nullopt};
    case 2:
        // With two parts the second is the country; a script is recognised only when a country
        // follows it.
        return LocaleParts{parts[0], std::nullopt, parts[1]};
    case 3:
        return LocaleParts{parts[0], parts[1], parts[2]};
    default:
        return std::nullopt;
    }
}

namespace {
// Decimal increment on the digit text itself, so no label overflows an integer type.
std::string incrementDecimal(std::string digits)
{
    // Leading zeros go first, so "007" becomes "8"; a text of zeros keeps one and becomes "1".
    const auto firstNonZero = digits.find_first_not_of('0');
    digits = firstNonZero == std::string::npos ? "0" : digits.substr(firstNonZero);
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        // A 9 turns to 0 and the carry moves left. When it leaves the first digit, a 1 is put in
        // front: "99" becomes "00" and then "100".
        digits[i] = '0';
    }
    return "1" + digits;
}
} // namespace

std::string Utils::getOverwriteLabel(const std::string &label)
{
    // Only digits in brackets at the very end count: "Work(9)" becomes "Work(10)", while "Work()"
    // becomes "Work()(1)".
    static const std::regex trailingNumber(R"(\(([0-9]+)\)$)");
    std::smatch match;
    if (std::regex_search(label, match, trailingNumber))
        return label.substr(0, std::size_t(match.position(0))) + "(" + incrementDecimal(match[1].str()) + ")";
    return label + "(1)";
}

std::string Utils::getLocalIpAddress(const std::vector<NetworkInterfaceInfo> &interfaces)
{
    using namespace NetworkInterfaceExt;
    std::vector<std::pair<int, const NetworkInterfaceInfo *>> scored;
    for (const auto &iface : interfaces) {
        // The bonuses add up to 115 at most, so a likely virtual interface ends at -85 or lower,
        // behind every other one, yet stays in the list as a last resort.
        int score = 0;
        if (isLikelyVirtual(iface))
            score -= 200;
        if (isPreferredLanInterface(iface))
            score += 100;
        if (isWifi(iface))
            score += 10;
        if (includesIPv4(iface))
            score += 5;
        scored.emplace_back(score, &iface);
    }
    // Stable, so interfaces with equal scores keep the order they were given in.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    // Private LAN addresses are tried on all interfaces before anything else, so one on a
    // low-scored interface still wins over another kind of address on the best one.
    for (const auto &[score, iface] : scored) {
        std::vector<std::string> lan;
        for (const auto &address : iface->addresses) {
            if (InternetAddressExt::isPrivateLanIPv4(address))
                lan.push_back(address.toString().toStdString());
        }
        std::sort(lan.begin(), lan.end());
        if (!lan.empty() && !lan.front().empty())
            return lan.front();
    }
    // No private address anywhere: the first IPv4 address that isApipa does not flag, in score
    // order.
    for (const auto &[score, iface] : scored) {
        for (const auto &address : iface->addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !InternetAddressExt::isApipa(address))
                return address.toString().toStdString();
        }
    }
    return {};
}
