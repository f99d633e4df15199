/*
 * Checks Yaml::encode from two sides: exact text where the layout matters, and a round trip
 * through yaml-cpp as an independent reader where only the content does. The JSON type keeps keys
 * in insertion order, so the output can be compared literally. For nested documents, asJson and
 * stringified bring the parsed result and the source to one form, with numbers and booleans as
 * text, before they are compared.
 */
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "common/yaml.h"

using Json = nlohmann::ordered_json;

TEST(Yaml, WritesTheBlockLayout)
{
    const Json config = Json::parse(R"({
        "mixed-port": 7890,
        "allow-lan": false,
        "ratio": 1.5,
        "secret": null,
        "mode": "rule",
        "empty": "",
        "tricky": "say \"hi\" \\ bye",
        "dns": {"enable": true, "nameserver": ["1.1.1.1", "8.8.8.8"], "fallback": [], "policy": {}},
        "proxies": [{"name": "a", "port": 443}, {"name": "b", "opts": {"x": 1}}],
        "nested": [[1, 2], []]
    })");
    // String values are quoted even when harmless, while numbers, booleans and null stay bare, so
    // a reader can tell 7890 from "7890". Empty containers are written inline, because a key with
    // nothing beneath it would read as null. A list inside a list starts on its parent's dash
    // line, and its later items align with the first.
    const std::string expected =
        "mixed-port: 7890\n"
        "allow-lan: false\n"
        "ratio: 1.5\n"
        "secret: null\n"
        "mode: \"rule\"\n"
        "empty: \"\"\n"
        "tricky: \"say \\\"hi\\\" \\\\ bye\"\n"
        "dns:\n"
        "  enable: true\n"
        "  nameserver:\n"
        "    - \"1.1.1.1\"\n"
        "    - \"8.8.8.8\"\n"
        "  fallback: []\n"
        "  policy: {}\n"
        "proxies:\n"
        "  - name: \"a\"\n"
        "    port: 443\n"
        "  - name: \"b\"\n"
        "    opts:\n"
        "      x: 1\n"
        "nested:\n"
        "  - - 1\n"
        "    - 2\n"
        "  - []\n";
    EXPECT_EQ(Yaml::encode(config), expected);
    EXPECT_EQ(Yaml::encode(Json::object()), "{}\n");
    EXPECT_EQ(Yaml::encode(Json::array()), "[]\n");
}

TEST(Yaml, MultiLineStringsBecomeLiteralBlocks)
{
    // The inner braces around "x\ny" make a one-item array, not a string.
    const Json doc = {{"script", "line1\nline2\n"}, {"note", "a\n\nb"}, {"list", {"x\ny"}}, {"indented", "  a\nb"}};
    const std::string text = Yaml::encode(doc);
    // The mark after the bar records the end of the text: "|" keeps one final break and "|-" none.
    // "|2-" also states the indentation, because the first line begins with spaces of its own; a
    // reader would otherwise take four columns as the indent and find "b" outside the block.
    EXPECT_EQ(text,
              "script: |\n"
              "  line1\n"
              "  line2\n"
              "note: |-\n"
              "  a\n"
              "\n"
              "  b\n"
              "list:\n"
              "  - |-\n"
              "    x\n"
              "    y\n"
              "indented: |2-\n"
              "    a\n"
              "  b\n");
    const auto back = YAML::Load(text);
    EXPECT_EQ(back["script"].as<std::string>(), "line1\nline2\n");
    EXPECT_EQ(back["note"].as<std::string>(), "a\n\nb");
    EXPECT_EQ(back["list"][0].as<std::string>(), "x\ny");
    EXPECT_EQ(back["indented"].as<std::string>(), "  a\nb");
}

// Multi-line texts a literal block would not give back: empty lines at the end (clipped), a
// carriage return (read as a break), controls, separators and a byte order mark.
TEST(Yaml, EveryMultiLineTextReadsBackExactly)
{
    // Some literals are split, as in "\x01" "b", because a hex escape takes every hex digit that
    // follows it.
    const std::vector<std::string> texts{"a\n\n",      "\n",          "\n\n\n",      "a\n\n\nb\n\n", "a\r\nb",
                                         "a\rb\n",      "a\n\x01" "b",   "a\n\x7f",      "a\n\xC2\x85" "b", "a\n\xE2\x80\xA8" "b",
                                         "a\n\xE2\x80\xA9", "a\n\xEF\xBB\xBF" "b", "\xEF\xBB\xBF\n", "  \n  \n", "a\n  "};
    Json doc = Json::object();
    Json list = Json::array();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each text is tried both as a map value and as a list item, since the two are indented
        // from different places.
        doc["k" + std::to_string(i)] = texts[i];
        list.push_back(texts[i]);
    }
    doc["list"] = list;
    doc["key\xC2\x85" "with\xE2\x80\xA8" "breaks"] = "x";
    const std::string text = Yaml::encode(doc);
    const auto back = YAML::Load(text);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back["k" + std::to_string(i)].as<std::string>(), texts[i]) << i << "\n" << text;
        EXPECT_EQ(back["list"][i].as<std::string>(), texts[i]) << i;
    }
    EXPECT_EQ(back["key\xC2\x85" "with\xE2\x80\xA8" "breaks"].as<std::string>(), "x");
    // Texts a literal carries still go there, with the final breaks kept.
    EXPECT_EQ(Yaml::encode(Json{{"s", "a\n\n"}}), "s: |+\n  a\n\n");
}

TEST(Yaml, StringValuesReadBackAsTheSameTexts)
{
    // Unquoted, many of these would change: "x #y" would lose its end as a comment, "&anchor"
    // would name an anchor, and "a: b" would look like a map.
    const std::vector<std::string> values{"yes", "007", "null", "~", "true", "1e3", "*.example.com", "a: b", "x #y",
                                          "&anchor", "tab\there", "cr\rinside", "nul\x01", "中文", "- item", "[1, 2]"};
    Json doc = Json::object();
    for (std::size_t i = 0; i < values.size(); ++i)
        doc["k" + std::to_string(i)] = values[i];
    const auto back = YAML::Load(Yaml::encode(doc));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back["k" + std::to_string(i)].as<std::string>(), values[i]) << i;
}

TEST(Yaml, UnsafeKeysAreQuotedPlainKeysAreNot)
{
    // Keys taken from subscriptions (hosts, nameserver policies) must not change the file's shape.
    const std::vector<std::string> unsafe{"*.example.com", "a: b", "x #y", "&anchor", "!tag", "[x", "{x", "|x", ">x",
                                          "%x", "@x", "line\nbreak", "mode: global\nallow-lan", "<<", "", " lead",
                                          "trail ", "true", "null", "~", "123", "-x", "?x", "'q", "\"q", "#c", "end:",
                                          "+.5", "tab\tkey", "... x", "..."};
    // A colon is harmless in a key unless a space or the line end follows, so "geosite:cn" stays
    // plain while "a: b" and "end:" above do not.
    const std::vector<std::string> plain{"mixed-port", "proxy-groups", "geosite:cn", "+.google.com",
                                         "example.com", "DOMAIN-SUFFIX,x", "a-b_c/d", "中文", "key with spaces"};
    Json doc = Json::object();
    for (const auto &key : unsafe)
        doc[key] = "v";
    for (const auto &key : plain)
        doc[key] = "v";
    doc["mode"] = "rule";
    const std::string text = Yaml::encode(doc);
    // The added line break lets the first key be found as a whole line, like the others.
    const std::string lines = "\n" + text;

    for (const auto &key : plain)
        EXPECT_NE(lines.find("\n" + key + ": \"v\"\n"), std::string::npos) << key;
    EXPECT_NE(lines.find("\n\"*.example.com\": \"v\"\n"), std::string::npos);

    const auto back = YAML::Load(text);
    ASSERT_TRUE(back.IsMap());
    // The count catches a key that split in two or merged with another; the extra one is "mode".
    // It is a real entry so that a leak from the key containing "mode: global" would clash with
    // it.
    EXPECT_EQ(back.size(), unsafe.size() + plain.size() + 1) << text;
    for (const auto &[key, value] : doc.items())
        EXPECT_EQ(back[key].as<std::string>(), value.get<std::string>()) << key;
    // The injected "mode: global" stayed inside its key.
    EXPECT_EQ(back["mode"].as<std::string>(), "rule");
    // A key that is a byte order mark, first in the file (found by fuzzing): a reader drops a
    // plain one, and a value may carry one too.
    const Json bom = {{"\xEF\xBB\xBF", "line1\nline2"}, {"v", "\xEF\xBB\xBFx"}};
    const auto bomBack = YAML::Load(Yaml::encode(bom));
    EXPECT_EQ(bomBack["\xEF\xBB\xBF"].as<std::string>(), "line1\nline2");
    EXPECT_EQ(bomBack["v"].as<std::string>(), "\xEF\xBB\xBFx");
    // The loop above finds each source key in the result; this one goes the other way, so no extra
    // key can slip in.
    for (auto it = back.begin(); it != back.end(); ++it)
        EXPECT_TRUE(doc.contains(it->first.as<std::string>())) << it->first.as<std::string>();
}

namespace {
// yaml-cpp's reading of a document as JSON, with every scalar as text (the writer's output is
// checked for shape and texts; scalar typing is covered above).
Json asJson(const YAML::Node &node)
{
    // Containers are handled first and recursively, because only a scalar can be converted to text
    // at the end.
    if (node.IsMap()) {
        Json object = Json::object();
        for (auto it = node.begin(); it != node.end(); ++it)
            object[it->first.as<std::string>()] = asJson(it->second);
        return object;
    }
    if (node.IsSequence()) {
        Json list = Json::array();
        for (const auto &item : node)
            list.push_back(asJson(item));
        return list;
    }
    return node.IsNull() ? Json() : Json(node.as<std::string>());
}

// The counterpart of asJson for the source document: the structure, strings and nulls stay, while
// 443 becomes "443" and true becomes "true".
Json stringified(const Json &value)
{
    if (value.is_object()) {
        Json object = Json::object();
        for (const auto &[key, item] : value.items())
            object[key] = stringified(item);
        return object;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto &item : value)
            list.push_back(stringified(item));
        return list;
    }
    // Strings must return before dump(), which would wrap them in quotes and escape their line
    // breaks.
    if (value.is_null() || value.is_string())
        return value;
    return value.dump();
}
} // namespace

TEST(Yaml, DeepDocumentsReadBackUnchanged)
{
    // Multi-line texts sit inside lists within maps within lists, so their indentation has to add
    // up over several levels; "  lead\nx" also needs its indentation stated there.
    const Json doc = Json::parse(R"({
        "proxy-groups": [
            {"name": "auto", "proxies": ["a", "b\nc", "  lead\nx"], "opts": {"url": "http://x/#frag", "n": [[], {}]}},
            [["deep", {"k": "multi\nline\n"}], "z"]
        ],
        "rules": ["DOMAIN-SUFFIX,example.com,auto", "MATCH,DIRECT"],
        "hosts": {"*.test": "127.0.0.1", "a: b": "c", "x": null}
    })");
    const auto back = YAML::Load(Yaml::encode(doc));
    // Objects of this JSON type compare in order, so keys that came back rearranged would fail
    // too.
    EXPECT_EQ(asJson(back), stringified(doc)) << Yaml::encode(doc);
}

// A key is written before its ":" only while a reader takes it there (1024 characters); a longer
// one, plain or quoted, at the top, nested, in a list item or before a block, still reads back.
TEST(Yaml, KeysOfAnyLengthReadBack)
{
    // The lengths lie on both sides of the limit. At 1022 the plain key is below it, while the
    // other takes 1025 characters as written: the star, 1022 letters and two quotes.
    for (const std::size_t length : {1022u, 1024u, 1025u, 5000u}) {
        const std::string plainKey(length, 'k');
        const std::string quotedKey = "*" + std::string(length, 'q');
        // For length 1025 this makes 342 characters in 1026 bytes, so counting bytes would put the
        // key over the limit and counting characters would not.
        std::string wide; // three bytes a character: the limit counts characters, bytes are more
        for (std::size_t i = 0; i < length / 3 + 1; ++i)
            wide += "\xE4\xB8\xAD";
        Json doc = Json::object();
        doc[plainKey] = 1;
        // The long key here leads to a list, and inside that list another is the first key of an
        // item, directly after the dash.
        doc["next"][quotedKey] = Json::array({"a\nb", Json::object({{plainKey, "v"}, {"after", true}})});
        doc["next"][wide]["x"] = 2;
        doc["list"] = Json::array({Json::object({{quotedKey, "multi\nline"}, {"y", nullptr}})});
        doc["last"] = "z";
        const std::string text = Yaml::encode(doc);
        // Declared outside the assertion, which runs its statement in a scope of its own, so that
        // the result can be compared afterwards.
        YAML::Node back;
        ASSERT_NO_THROW(back = YAML::Load(text)) << length;
        EXPECT_EQ(asJson(back), stringified(doc)) << length;
    }
    // Short keys keep the one-line form.
    EXPECT_EQ(Yaml::encode(Json{{std::string(1024, 'k'), 1}}), std::string(1024, 'k') + ": 1\n");
    // One character more switches to the explicit form: "? " before the key and the value after ":
    // " on its own line.
    EXPECT_EQ(Yaml::encode(Json{{std::string(1025, 'k'), 1}}), "? " + std::string(1025, 'k') + "\n: 1\n");
}
