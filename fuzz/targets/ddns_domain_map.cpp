// The decoder of the operator's node-domain map. The first byte picks what the rest is:
//   0: an answer's body as it arrives;
//   1: the plain text the operator enciphers (AES-256-GCM under the DDNS key) before sending it,
//      with a "domains" fallback beside it; the second byte, when odd, also damages the sealed
//      text at a place the third byte picks;
//   2: the three Base64 fields of the cipher (key, nonce, cipher text), each of any form.
// Properties: any body gives a map or none, and what the canonical form keeps is only what may be
// written into a profile as a server; enciphering a map changes nothing of what is read from it,
// and a damaged seal is never read (the fallback is); the cipher fails only with its format error.
#include "ddns/ddns_domain_map.h"
#include "fuzz_check.h"
#include "standin_crypto.h"

namespace {

// Any 32 bytes: the key is not what is being tested.
const std::string kKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
const std::string kNonce = "0123456789ab";
const TextMap kFallback{{"fallback.example.com", "192.0.2.1"}};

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

void checkCanonicalForm(const TextMap &map)
{
    FUZZ_CHECK(!map.empty());
    const auto canonical = DdnsDomainMap::canonicalize(map);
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
}

void answerBody(const std::string &body)
{
    if (const auto map = DdnsDomainMap::parsePayload(body, kKey))
        checkCanonicalForm(*map);
}

void sealedText(std::uint8_t damage, std::uint8_t where, const std::string &plain)
{
    std::string sealed = standinEncryptDdnsGcm(plain, kKey, kNonce);
    const bool damaged = (damage & 1) != 0;
    if (damaged)
        sealed[where % sealed.size()] = static_cast<char>(sealed[where % sealed.size()] ^ (1 << (damage >> 5)));
    Json fallback = Json::object();
    for (const auto &[domain, value] : kFallback)
        fallback[domain] = value;
    const Json body = {{"data", {{"nonce", standinBase64(kNonce)}, {"ciphertext", standinBase64(sealed)}}},
                       {"domains", fallback}};
    const auto map = DdnsDomainMap::parsePayload(body.dump(), kKey);

    const Json opened = Json::parse(plain, nullptr, false);
    if (damaged || opened.is_discarded() || !opened.is_object()) {
        FUZZ_CHECK(map == kFallback);
        return;
    }
    // What was sealed reads exactly as the same map sent in the clear.
    FUZZ_CHECK(map == DdnsDomainMap::parsePayload(Json{{"domains", opened}}.dump(), kKey));
    if (map)
        checkCanonicalForm(*map);
}

void cipherFields(FuzzedDataProvider &input)
{
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string nonce = input.ConsumeRandomLengthString(32);
    const std::string sealed = input.ConsumeRemainingBytesAsString();
    // Any other exception escapes and ends the run.
    try {
        (void)DdnsDomainMap::decryptGcm(key, nonce, sealed);
    } catch (const DdnsDomainMap::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        answerBody(fuzzText(data + 1, size - 1));
        break;
    case 1:
        if (size >= 3)
            sealedText(data[1], data[2], fuzzText(data + 3, size - 3));
        break;
    default: {
        FuzzedDataProvider input(data + 1, size - 1);
        cipherFields(input);
        break;
    }
    }
    return 0;
}
