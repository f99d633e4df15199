// The decoder of the operator's node-domain map: any answer body gives a map or none, and what
// the canonical form keeps is only what may be written into a profile as a server.
#include "cloud/ddns_domain_map.h"
#include "fuzz_check.h"

namespace {
// Any 32 bytes: the fuzzer cannot forge a tag, so the enciphered path ends in its failures.
const std::string kKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

std::vector<std::string> splitOnComma(const std::string &value)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto end = value.find(',', start);
        pieces.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto map = DdnsDomainMap::parsePayload(fuzzText(data, size), kKey);
    if (!map)
        return 0;
    FUZZ_CHECK(!map->empty());

    const auto canonical = DdnsDomainMap::canonicalize(*map);
    for (const auto &[domain, value] : canonical.map) {
        FUZZ_CHECK(!domain.empty());
        FUZZ_CHECK(!value.empty());
        for (const std::string &piece : splitOnComma(value)) {
            FUZZ_CHECK(DdnsDomainMap::isAcceptableCandidate(piece));
            for (const char c : piece)
                FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != '#' && c != '\'' && c != '"' && c != '{'
                           && c != '}' && c != '\x7f');
        }
    }
    // The canonical form is a fixed point: storing it and reading it back changes nothing.
    const auto again = DdnsDomainMap::canonicalize(canonical.map);
    FUZZ_CHECK(again.dropped.empty());
    FUZZ_CHECK(DdnsDomainMap::sameEntries(again.map, canonical.map));
    FUZZ_CHECK(DdnsDomainMap::changesBetween(canonical.map, again.map).empty());
    return 0;
}
