/*
 * Turns a DDNS payload into domain-to-address entries and compares such maps. parsePayload reads
 * the JSON, deciphers the "data" object where needed, falls back to "domains", and flattens each
 * value to text. canonicalize then drops unacceptable and repeated candidates and sorts the rest,
 * so that equal pools give equal text. changesBetween and sameEntries compare that text exactly,
 * so both of their maps should be canonical first; the formatting functions turn the changes into
 * a readable report. Nothing is kept between calls.
 */
#include "ddns_domain_map.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>

#include <QByteArray>

#include <openssl/evp.h>

#ifdef Q_OS_WIN
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include "common/address_candidates.h"
#include "common/string_extension.h"

namespace DdnsDomainMap {

namespace {

using StringExtension::toLowerAscii;
using StringExtension::trimAsciiWhitespace;

constexpr std::size_t kGcmNonceBytes = 12;
constexpr std::size_t kGcmTagBytes = 16;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kMaxHostNameLength = 253;

// A JSON value's text form: a string is itself, anything else its JSON text.
std::string textForm(const Json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Decoding is strict, so surrounding white space is trimmed first; `what` only names the field in
// the error.
QByteArray base64(const std::string &text, const char *what)
{
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(trimAsciiWhitespace(text)),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(std::string("invalid base64 in ") + what);
    return *decoded;
}

// Replaces the value of an equal key in place, else appends.
void put(TextMap &map, const std::string &key, std::string value)
{
    for (auto &[k, v] : map) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    map.emplace_back(key, std::move(value));
}

// Gives none when deciphering fails or the plain text is not a JSON object, so that parsePayload
// can still try "domains". Both fields must exist, because at() throws on a missing one; the
// caller checks this.
std::optional<Json> decipheredMap(const Json &data, const std::string &keyBase64)
{
    try {
        const std::string plain =
            decryptGcm(keyBase64, textForm(data.at("nonce")), textForm(data.at("ciphertext")));
        Json parsed = Json::parse(plain, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object())
            return parsed;
    } catch (const FormatError &) {
    }
    return std::nullopt;
}

bool isPort(std::string_view digits)
{
    // At most five digits keep the value below 100000, so the sum cannot overflow. A leading zero
    // is refused, so "0" and "080" both fail.
    if (digits.empty() || digits.size() > 5 || digits.front() == '0')
        return false;
    long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Letters, digits, dots and hyphens in dot-separated labels of 1-63 characters that neither
// begin nor end with a hyphen.
bool isHostName(std::string_view host)
{
    if (host.empty() || host.size() > kMaxHostNameLength)
        return false;
    std::size_t start = 0;
    // The bound includes the end so that a trailing dot is seen: for "a." start becomes 2, the
    // size, and the empty last label is refused. For "a" start also becomes 2, past the size of 1,
    // and the loop ends.
    while (start <= host.size()) {
        const auto dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok)
                return false;
        }
        start = dot + 1;
    }
    return true;
}

// Accepts only the bare form: "::1" passes, "[::1]" does not.
bool isIpv6Literal(const std::string &text)
{
    if (text.find(':') == std::string::npos)
        return false;
    unsigned char buffer[16];
    return inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

} // namespace

// Expects a 32-byte key, a 12-byte nonce and a ciphertext with its 16-byte tag appended, all in
// base64. Throws FormatError on any failure, and returns text only after the tag was verified.
std::string decryptGcm(const std::string &keyBase64, const std::string &nonceBase64,
                       const std::string &cipherTextBase64)
{
    const QByteArray key = base64(keyBase64, "key");
    if (static_cast<std::size_t>(key.size()) != kKeyBytes)
        throw FormatError("invalid AES-256 key length");
    const QByteArray nonce = base64(nonceBase64, "nonce");
    if (static_cast<std::size_t>(nonce.size()) != kGcmNonceBytes)
        throw FormatError("invalid AES-GCM nonce length");
    const QByteArray sealed = base64(cipherTextBase64, "ciphertext");
    // One byte of ciphertext must precede the tag, so 17 bytes is the least accepted.
    if (static_cast<std::size_t>(sealed.size()) < kGcmTagBytes + 1)
        throw FormatError("ciphertext too short");
    // Splits the sealed bytes: 20 bytes are 4 of ciphertext followed by the 16 of the tag.
    const int cipherLength = static_cast<int>(sealed.size() - static_cast<qsizetype>(kGcmTagBytes));
    QByteArray tag = sealed.right(static_cast<qsizetype>(kGcmTagBytes));

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        throw FormatError("cipher context unavailable");
    // GCM puts out as many bytes as it takes in, so the extra room stays unused and the final
    // resize cuts it off.
    std::string plain(static_cast<std::size_t>(cipherLength) + kGcmTagBytes, '\0');
    int written = 0, finalWritten = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *nonceBytes = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The order matters: the nonce length is set before the key and nonce are given, and the tag
    // before the final call, which checks it. The chain stops at the first step that fails.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kGcmNonceBytes), nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, keyBytes, nonceBytes) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &written,
                                reinterpret_cast<const unsigned char *>(sealed.constData()), cipherLength) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes), tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + written, &finalWritten) == 1;
    // Freed before the result is tested, so the throw below does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw FormatError("AES-GCM authentication failed");
    plain.resize(static_cast<std::size_t>(written + finalWritten));
    return plain;
}

// Gives none for malformed JSON, for a document without a usable map, and for a map whose entries
// all turn out empty.
std::optional<TextMap> parsePayload(std::string_view body, const std::string &keyBase64)
{
    const Json document = Json::parse(body.begin(), body.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;

    std::optional<Json> source;
    if (auto data = document.find("data"); data != document.end() && data->is_object()) {
        auto nonce = data->find("nonce");
        auto sealed = data->find("ciphertext");
        // Only both fields together, neither null, mark the object as enciphered; otherwise "data"
        // itself is taken as the map.
        const bool enciphered =
            nonce != data->end() && !nonce->is_null() && sealed != data->end() && !sealed->is_null();
        if (enciphered)
            source = decipheredMap(*data, keyBase64);
        else
            source = *data;
    }
    // Also reached when deciphering failed. A plain "data" object, even an empty one, keeps
    // "domains" from being read.
    if (!source) {
        if (auto domains = document.find("domains"); domains != document.end() && domains->is_object())
            source = *domains;
    }
    if (!source)
        return std::nullopt;

    TextMap result;
    for (const auto &[rawKey, rawValue] : source->items()) {
        const std::string key = trimAsciiWhitespace(rawKey);
        auto value = valueToString(rawValue);
        // Keys that are equal after trimming share one entry, which keeps its first position and
        // takes the last value.
        if (!key.empty() && value)
            put(result, key, std::move(*value));
    }
    if (result.empty())
        return std::nullopt;
    return result;
}

// Flattens a value to trimmed text, with none for null or blank. Array items are joined by commas
// and empty ones left out: [" a ", null, 5] becomes "a,5", and an empty array gives none.
std::optional<std::string> valueToString(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_array()) {
        std::string joined;
        for (const auto &item : value) {
            const std::string text = item.is_null() ? std::string() : trimAsciiWhitespace(textForm(item));
            if (text.empty())
                continue;
            if (!joined.empty())
                joined += ',';
            joined += text;
        }
        if (joined.empty())
            return std::nullopt;
        return joined;
    }
    std::string text = trimAsciiWhitespace(textForm(value));
    if (text.empty())
        return std::nullopt;
    return text;
}

// The IPv6 test must come first, since "fe80::1" would otherwise be split at its last colon as if
// 1 were a port. Other text with a colon needs a valid port and host: "example.com:8080" passes,
// while "a:1:2" fails because a host holds no colon. IPv4 addresses pass by the host name rule.
bool isAcceptableCandidate(const std::string &candidate)
{
    if (isIpv6Literal(candidate))
        return true;
    const auto colon = candidate.rfind(':');
    if (colon == std::string::npos)
        return isHostName(candidate);
    return isPort(std::string_view(candidate).substr(colon + 1)) &&
           isHostName(std::string_view(candidate).substr(0, colon));
}

// Entries keep the order in which their keys first appear, while the candidates inside each are
// sorted. Refused candidates are returned in `dropped` with their key, so the caller can still see
// them.
Canonical canonicalize(const TextMap &map)
{
    Canonical out;
    TextMap all;
    for (const auto &[rawKey, rawValue] : map) {
        const std::string key = trimAsciiWhitespace(rawKey);
        if (key.empty())
            continue;
        // The set both sorts and removes repeats: b, a, b becomes "a,b". It compares exact bytes,
        // so spellings that differ in case both stay.
        std::set<std::string> unique;
        for (auto &candidate : AddressCandidates::split(rawValue)) {
            if (isAcceptableCandidate(candidate))
                unique.insert(std::move(candidate));
            else
                out.dropped.emplace_back(key, std::move(candidate));
        }
        std::string joined;
        for (const auto &candidate : unique) {
            if (!joined.empty())
                joined += ',';
            joined += candidate;
        }
        // Stored even when empty: a later duplicate of a key replaces the earlier value, and if
        // nothing in it was acceptable, the loop below leaves the key out altogether.
        put(all, key, std::move(joined));
    }
    for (auto &[key, value] : all) {
        if (!value.empty())
            out.map.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

// Follows each node to its domain and on to that domain's pool, and returns true at the first
// assigned host its pool lacks. Nodes without a host, a bound domain or a matching pool are passed
// over, as they give nothing to compare.
bool hasAssignedIpOutsideGoodPool(const TextMap &canonical, const std::map<std::string, std::string> &assignedHosts,
                                  const std::map<std::string, std::string> &nodeDomains)
{
    if (canonical.empty())
        return false;
    // Holds pointers into `canonical`, which stays unchanged during the call. Of domains that
    // differ only in case, the first is kept.
    std::unordered_map<std::string, const std::string *> byDomain;
    for (const auto &[domain, value] : canonical)
        byDomain.emplace(toLowerAscii(trimAsciiWhitespace(domain)), &value);
    for (const auto &[node, assigned] : assignedHosts) {
        const std::string host = toLowerAscii(trimAsciiWhitespace(assigned));
        if (host.empty())
            continue;
        auto bound = nodeDomains.find(node);
        if (bound == nodeDomains.end())
            continue;
        const std::string domain = toLowerAscii(trimAsciiWhitespace(bound->second));
        if (domain.empty())
            continue;
        auto poolText = byDomain.find(domain);
        if (poolText == byDomain.end())
            continue;
        bool anyPiece = false, inPool = false;
        std::size_t start = 0;
        const std::string &text = *poolText->second;
        while (start <= text.size()) {
            const auto comma = std::min(text.find(',', start), text.size());
            const std::string piece = toLowerAscii(trimAsciiWhitespace(std::string_view(text).substr(start, comma - start)));
            start = comma + 1;
            if (piece.empty())
                continue;
            anyPiece = true;
            // An assigned address is a host without its port; a pool entry may carry one.
            const auto colon = piece.rfind(':');
            // An IPv6 literal is excluded, or its last group could be read as a port.
            const bool withPort = colon != std::string::npos && !isIpv6Literal(piece) &&
                                  isPort(std::string_view(piece).substr(colon + 1));
            if (piece == host || (withPort && piece.compare(0, colon, host) == 0 && colon == host.size()))
                inPool = true;
        }
        // A pool text without any piece says nothing about the host, so it does not count as a
        // miss.
        if (anyPiece && !inPool)
            return true;
    }
    return false;
}

// Ignores the order of entries. Keys should be distinct, as canonicalize leaves them, because a
// map keeps just one entry per key.
bool sameEntries(const TextMap &a, const TextMap &b)
{
    return std::map<std::string, std::string>(a.begin(), a.end()) == std::map<std::string, std::string>(b.begin(), b.end());
}

// Reports only domains present in both maps with different text, in the order of the new map;
// added and removed domains are not listed.
std::vector<Change> changesBetween(const TextMap &oldMap, const TextMap &newMap)
{
    std::vector<Change> changes;
    for (const auto &[domain, value] : newMap) {
        const std::string *previous = mapFind(oldMap, domain);
        if (previous && *previous != value)
            changes.push_back(Change{domain, *previous, value});
    }
    return changes;
}

// Whole seconds, rounded down, with negative intervals shown as 0s: 59,999 ms gives "59s" and
// 3,725,000 ms gives "1h 2m 5s". No interval means there was no earlier change to measure from,
// shown as "first".
std::string formatInterval(std::optional<std::chrono::milliseconds> interval)
{
    if (!interval)
        return "first";
    const long long total = std::max<long long>(0, interval->count() / 1000);
    if (total < 60)
        return std::to_string(total) + "s";
    if (total < 3600)
        return std::to_string(total / 60) + "m " + std::to_string(total % 60) + "s";
    return std::to_string(total / 3600) + "h " + std::to_string(total % 3600 / 60) + "m " + std::to_string(total % 60) +
           "s";
}

// Builds a header of counts and then one block per change. Old candidates are listed only if the
// new value lacks them, new ones in full, and "-" stands for an empty list.
std::string formatChangedDebugText(const std::vector<Change> &changes, std::size_t entryCount,
                                   std::optional<std::chrono::milliseconds> interval)
{
    std::vector<std::string> lines{"entries: " + std::to_string(entryCount),
                                   "changed: " + std::to_string(changes.size()),
                                   "interval: " + formatInterval(interval), ""};
    const std::size_t n = changes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Change &change = changes[i];
        lines.push_back("========== key " + std::to_string(i + 1) + "/" + std::to_string(n) + " ==========");
        lines.push_back(change.domain);
        const auto oldCandidates = AddressCandidates::split(change.oldValue);
        const auto newCandidates = AddressCandidates::split(change.newValue);
        // Compared in lower case, so an address whose spelling changed only in case is not listed
        // as gone.
        std::set<std::string> newLower;
        for (const auto &candidate : newCandidates)
            newLower.insert(toLowerAscii(candidate));
        lines.push_back("old IP (unavailable):");
        bool anyGone = false;
        for (const auto &candidate : oldCandidates) {
            if (newLower.count(toLowerAscii(candidate)))
                continue;
            lines.push_back("  " + candidate);
            anyGone = true;
        }
        if (!anyGone)
            lines.push_back("-");
        lines.push_back("new IP (all):");
        for (const auto &candidate : newCandidates)
            lines.push_back("  " + candidate);
        if (newCandidates.empty())
            lines.push_back("-");
        lines.push_back("");
    }
    std::string text;
    // Newlines go between lines only; as the last element is always an empty line, the text ends
    // in a newline.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace DdnsDomainMap
