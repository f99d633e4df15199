#include <gtest/gtest.h>

#include "ddns/ddns_domain_map.h"
#include "operator_standin.h"
#include "standin_crypto.h"

namespace {

using namespace DdnsDomainMap;
using DdnsForm = CloudOperatorStandin::DdnsForm;
using std::chrono::milliseconds;

const std::string kKey = CloudOperatorStandin::kDefaultDdnsKey;

// Wraps the text in the encrypted envelope. The plain text is not checked, so broken content can
// be sealed with a valid tag and reach the parser behind the decryption. The default nonce has the
// 12 bytes that the decryption demands.
std::string enciphered(const std::string &plain, const std::string &nonce = "123456789012")
{
    return Json{{"data",
                 {{"nonce", standinBase64(nonce)},
                  {"ciphertext", standinBase64(standinEncryptDdnsGcm(plain, kKey, nonce))}}}}
        .dump();
}

TEST(DdnsPayload, EveryFormAndEveryBrokenOne)
{
    CloudOperatorStandin standin(1);
    const Json map = {{" a.example.com ", "1.1.1.1, 2.2.2.2"}, {"b.example.com", Json::array({"3.3.3.3", nullptr, 4})}};
    // Keys are trimmed and values become text: the array loses its null, turns 4 into "4" and is
    // joined with commas. A string value stays as it is, blank included, since splitting is the
    // job of canonicalize.
    const TextMap expected{{"a.example.com", "1.1.1.1, 2.2.2.2"}, {"b.example.com", "3.3.3.3,4"}};
    std::string sealed = enciphered(R"({"x.example.com":"9.9.9.9"})");
    // Flip one byte of the cipher text: the tag check fails.
    Json tampered = Json::parse(sealed);
    std::string raw = standinBase64Decode(tampered["data"]["ciphertext"].get<std::string>());
    raw[0] = static_cast<char>(raw[0] ^ 1);
    tampered["data"]["ciphertext"] = standinBase64(raw);
    // Gives the broken envelope something to fall back to, so a refused tag shows as this entry
    // and not merely as no result.
    tampered["domains"] = {{"fallback.example.com", "5.5.5.5"}};

    struct Case
    {
        const char *name;
        std::string body;
        // Empty when the body yields no usable entry; an empty map is not returned.
        std::optional<TextMap> result;
    };
    // An encrypted part that cannot be opened falls back to domains. A data object without a
    // usable nonce is itself the map, so {} wins over domains and gives nothing, and with a null
    // nonce even "ciphertext" becomes an ordinary entry. "AAAA" decodes to 3 bytes, fewer than the
    // 16 of the tag. Blank keys and empty values are dropped, so a map made only of them counts as
    // empty.
    const Case cases[] = {
        {"enciphered", standin.encodeDdns(map, DdnsForm::enciphered), expected},
        {"plain data", standin.encodeDdns(map, DdnsForm::plainData), expected},
        {"domains", standin.encodeDdns(map, DdnsForm::domains), expected},
        {"wrong tag falls back to domains", tampered.dump(), TextMap{{"fallback.example.com", "5.5.5.5"}}},
        {"16-byte nonce without domains",
         Json{{"data", {{"nonce", standinBase64(std::string(16, 'n'))}, {"ciphertext", standinBase64(std::string(40, 'c'))}}}}
             .dump(),
         std::nullopt},
        {"short cipher text", Json{{"data", {{"nonce", standinBase64("123456789012")}, {"ciphertext", "AAAA"}}}}.dump(),
         std::nullopt},
        {"cipher text that is not base64",
         Json{{"data", {{"nonce", standinBase64("123456789012")}, {"ciphertext", "**"}}}, {"domains", {{"d", "1.1.1.1"}}}}
             .dump(),
         TextMap{{"d", "1.1.1.1"}}},
        {"plaintext that is not an object", enciphered("[1,2]"), std::nullopt},
        {"plaintext that is not UTF-8", enciphered("{\"a\":\"\xff\"}"), std::nullopt},
        {"empty data wins over domains", R"({"data":{},"domains":{"d":"1.1.1.1"}})", std::nullopt},
        {"data not an object", R"({"data":"x","domains":{"d":"1.1.1.1"}})", TextMap{{"d", "1.1.1.1"}}},
        {"null nonce: data is the map", R"({"data":{"nonce":null,"ciphertext":"x","d":"1.1.1.1"}})",
         TextMap{{"ciphertext", "x"}, {"d", "1.1.1.1"}}},
        {"empty map", R"({"domains":{}})", std::nullopt},
        {"only empty values", R"({"domains":{"a":"  ","b":[],"c":null," ":"1.1.1.1"}})", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
        {"not an object", "[1]", std::nullopt},
        {"keys trimmed, later equal key replaces", R"({"domains":{"d":"1","d ":"2","e":true}})",
         TextMap{{"d", "2"}, {"e", "true"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsePayload(c.body, kKey), c.result);
    }
}

TEST(DdnsPayload, DecryptionFormatErrors)
{
    const std::string nonce = standinBase64("123456789012");
    // 17 bytes are the shortest input that passes the length check: one byte of cipher text and
    // the 16-byte tag. It lets the key and nonce cases fail for their own reason, while the last
    // case uses 16 bytes and is refused.
    const std::string sealed = standinBase64(std::string(17, 'x'));
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { decryptGcm(standinBase64(std::string(16, 'k')), nonce, sealed); }, "invalid AES-256 key length"},
        {[&] { decryptGcm(kKey, standinBase64("short"), sealed); }, "invalid AES-GCM nonce length"},
        {[&] { decryptGcm(kKey, nonce, standinBase64(std::string(16, 'x'))); }, "ciphertext too short"},
    };
    for (const auto &[call, text] : cases) {
        try {
            call();
            // Reached only if the call returned normally. It records the failure without leaving
            // the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << text;
        } catch (const FormatError &error) {
            EXPECT_EQ(error.what(), text);
        }
    }
    const std::string plain = "{\"a\":\"1.1.1.1\"}";
    // The positive counterpart: with key, nonce and tag in order, the exact plain text comes back.
    EXPECT_EQ(decryptGcm(kKey, nonce, standinBase64(standinEncryptDdnsGcm(plain, kKey, "123456789012"))), plain);
}

TEST(DdnsCanonicalMap, SplittingSortingAndDropping)
{
    // 253 characters in labels of at most 63.
    const std::string kLongName = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                  std::string(61, 'd');
    struct Case
    {
        std::string value;
        std::string canonical; // empty: the domain is left out
    };
    // Full-width and ideographic commas, semicolons and bars separate like a comma; blanks do so
    // only when no such separator is present. Ports must lie in 1 to 65535, so 99999 and 0 are
    // refused. The long name has 3 × 63 + 61 + 3 dots = 253 characters and passes; one more letter
    // gives a last label of 62, still allowed, but a total of 254, which is not.
    const Case cases[] = {
        {"2.2.2.2\xEF\xBC\x8C" "1.1.1.1", "1.1.1.1,2.2.2.2"},
        {"[1.1.1.1, 2.2.2.2]", "1.1.1.1,2.2.2.2"},
        {"  3.3.3.3   1.1.1.1\t2.2.2.2 ", "1.1.1.1,2.2.2.2,3.3.3.3"},
        {"1.1.1.1;2.2.2.2|3.3.3.3\xE3\x80\x81" "1.1.1.1,,", "1.1.1.1,2.2.2.2,3.3.3.3"},
        {"b.example.com:443,A.example.com", "A.example.com,b.example.com:443"},
        {"2001:db8::1, 10.0.0.1", "10.0.0.1,2001:db8::1"},
        // A comma and blanks: split at the comma only; the piece with blanks is no address.
        {"1.1.1.1, 2.2.2.2 3.3.3.3", "1.1.1.1"},
        {"[]", ""},
        {"  ", ""},
        // Hostile values never survive.
        // Split at the blanks: only the pieces that are addresses remain.
        {"1.2.3.4\n  - evil: x", "1.2.3.4,x"},
        {"a: b", "b"},
        {"a:b,-a.example.com,a..b,a_b.example.com", ""},
        {"1.2.3.4:99999,x'y,{a},\"q\",1.1.1.1:0", ""},
        {kLongName + "a", ""},
        {kLongName, kLongName},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The key carries blanks on purpose: the result must hold the trimmed domain.
        const Canonical result = canonicalize(TextMap{{" d.example.com ", c.value}});
        if (c.canonical.empty())
            EXPECT_TRUE(result.map.empty());
        else
            EXPECT_EQ(result.map, (TextMap{{"d.example.com", c.canonical}}));
    }
    const auto hostile = canonicalize(TextMap{{"d", "1.2.3.4\n  - evil: x"}, {"e", "a: b"}});
    EXPECT_EQ(hostile.dropped,
              (std::vector<std::pair<std::string, std::string>>{{"d", "-"}, {"d", "evil:"}, {"e", "a:"}}));

    // The same addresses in another order and form compare equal.
    EXPECT_EQ(canonicalize(TextMap{{"d", "2.2.2.2\xEF\xBC\x8C" "1.1.1.1"}}).map,
              canonicalize(TextMap{{"d", "1.1.1.1,2.2.2.2"}}).map);
    // Later equal keys replace earlier ones; an emptied domain disappears.
    EXPECT_EQ(canonicalize(TextMap{{"d", "1.1.1.1"}, {"e", "2.2.2.2"}, {" d", ""}}).map, (TextMap{{"e", "2.2.2.2"}}));
}

TEST(DdnsCanonicalMap, AssignedAddressOutsideItsPool)
{
    const TextMap map{{"Node.Example.com", "1.1.1.1,2.2.2.2:443"}, {"other.example.com", "3.3.3.3"}};
    struct Case
    {
        const char *name;
        // Joined with domains by key: "n" has an assigned address here and its domain there.
        std::map<std::string, std::string> assigned;
        std::map<std::string, std::string> domains;
        bool outside;
    };
    const Case cases[] = {
        {"inside, domain in another case", {{"n", " 1.1.1.1 "}}, {{"n", "node.example.com"}}, false},
        {"inside through a candidate with a port", {{"n", "2.2.2.2"}}, {{"n", "NODE.example.com"}}, false},
        {"outside", {{"n", "9.9.9.9"}}, {{"n", "node.example.com"}}, true},
        {"domain not in the map", {{"n", "9.9.9.9"}}, {{"n", "gone.example.com"}}, false},
        {"no domain bound", {{"n", "9.9.9.9"}}, {}, false},
        {"empty assigned address", {{"n", " "}}, {{"n", "node.example.com"}}, false},
        {"one of several outside", {{"a", "3.3.3.3"}, {"b", "4.4.4.4"}}, {{"a", "other.example.com"}, {"b", "other.example.com"}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasAssignedIpOutsideGoodPool(map, c.assigned, c.domains), c.outside);
    }
    // Without a map there is no pool to be outside of.
    EXPECT_FALSE(hasAssignedIpOutsideGoodPool({}, {{"n", "9.9.9.9"}}, {{"n", "node.example.com"}}));
}

TEST(DdnsDebugReport, IntervalAndReportTexts)
{
    // Fractions of a second are cut, not rounded: 45,900 ms gives 45s. Larger units appear only
    // when needed, but zeros below the leading unit stay, as in "1h 0m 0s".
    const std::pair<std::optional<milliseconds>, std::string> intervals[] = {
        {std::nullopt, "first"},
        {milliseconds(45'900), "45s"},
        {milliseconds((3 * 60 + 7) * 1000), "3m 7s"},
        {milliseconds(((2 * 60 + 5) * 60 + 9) * 1000), "2h 5m 9s"},
        {milliseconds(3600 * 1000), "1h 0m 0s"},
    };
    for (const auto &[interval, text] : intervals)
        EXPECT_EQ(formatInterval(interval), text);

    // Only domains present in both maps count, so "gone" and "new" are left out. The result
    // follows the order of the new map, which puts "b" before "a".
    const auto changes = changesBetween(TextMap{{"a", "1.1.1.1,2.2.2.2"}, {"b", "5.5.5.5"}, {"gone", "1"}},
                                        TextMap{{"new", "7.7.7.7"}, {"b", "6.6.6.6"}, {"a", "2.2.2.2,3.3.3.3"}});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].domain, "b");
    EXPECT_EQ(formatChangedDebugText(changes, 3, milliseconds(45'000)),
              "entries: 3\nchanged: 2\ninterval: 45s\n\n"
              "========== key 1/2 ==========\nb\nold IP (unavailable):\n  5.5.5.5\nnew IP (all):\n  6.6.6.6\n\n"
              "========== key 2/2 ==========\na\nold IP (unavailable):\n  1.1.1.1\nnew IP (all):\n  2.2.2.2\n  3.3.3.3\n");
    // An empty new value is printed as "-", so the section is not left blank.
    EXPECT_EQ(formatChangedDebugText({Change{"d", "1.1.1.1", ""}}, 1, std::nullopt),
              "entries: 1\nchanged: 1\ninterval: first\n\n========== key 1/1 ==========\nd\nold IP (unavailable):\n"
              "  1.1.1.1\nnew IP (all):\n-\n");
}

} // namespace
