#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/json_reader.h"

// The operator's DDNS node-domain map as it travels: decoding an answer (plain, in "data", or
// enciphered with AES-256-GCM), the canonical form the app stores and compares, the pool test of
// the addresses already assigned to nodes, and the texts of the debug report. Everything here is
// a pure function of its arguments: no clock, no settings, no log.
namespace DdnsDomainMap {

// Failures on the enciphered path (caught by parsePayload, which then tries "domains").
struct FormatError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The answer's body -> domain -> candidates text (keys trimmed, entries without a key or a usable
// value left out), or none when the body holds no usable map. keyBase64 is the DDNS key: Base64
// of 32 bytes.
std::optional<TextMap> parsePayload(std::string_view body, const std::string &keyBase64);

// AES-256-GCM without additional data: the nonce is 12 bytes, the cipher text ends with the
// 16-byte tag. Throws FormatError ("invalid AES-256 key length", "invalid AES-GCM nonce length",
// "ciphertext too short", or a failed tag check) on any failure. Base64 inputs.
std::string decryptGcm(const std::string &keyBase64, const std::string &nonceBase64,
                       const std::string &cipherTextBase64);

// A received candidates value as text: trimmed text, list items joined with ",", any other
// value's JSON text; none when nothing is left.
std::optional<std::string> valueToString(const Json &value);

// Whether a candidate may be written into a profile as a proxy's server: an IPv4 or IPv6
// literal, or a host name (letters, digits, dots and hyphens, at most 253 characters, in labels
// of 1-63 that do not begin or end with a hyphen), either of
// the last two optionally followed by ":" and a port 1-65535. Anything else could carry YAML or
// other syntax into the document.
bool isAcceptableCandidate(const std::string &candidate);

struct Canonical
{
    // Domain (trimmed, case kept) -> its acceptable candidates without duplicates, sorted by
    // character codes, joined with ","; domains without candidates are left out.
    TextMap map;
    // (domain, candidate) pairs refused by isAcceptableCandidate.
    std::vector<std::pair<std::string, std::string>> dropped;
};
Canonical canonicalize(const TextMap &map);

// Whether a node's assigned address is missing from the pool its domain now has. Domains are
// compared without regard to letter case, as are addresses.
bool hasAssignedIpOutsideGoodPool(const TextMap &canonical, const std::map<std::string, std::string> &assignedHosts,
                                  const std::map<std::string, std::string> &nodeDomains);

// The same domains with the same values, in whatever order.
bool sameEntries(const TextMap &a, const TextMap &b);

struct Change
{
    std::string domain;
    std::string oldValue;
    std::string newValue;
};
// Domains held by both maps with different values, in the new map's order.
std::vector<Change> changesBetween(const TextMap &oldMap, const TextMap &newMap);

// "first", "45s", "3m 7s", "2h 5m 9s".
std::string formatInterval(std::optional<std::chrono::milliseconds> interval);

std::string formatChangedDebugText(const std::vector<Change> &changes, std::size_t entryCount,
                                   std::optional<std::chrono::milliseconds> interval);

} // namespace DdnsDomainMap
