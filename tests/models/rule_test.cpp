/*
 * Checks the text form and the JSON form of rules. A line goes through ParsedRule::parseString
 * into fields and value() builds a line from those fields again; the table compares both steps, so
 * it also shows where the rewritten line differs from the one that was read. Rule keeps the line
 * as plain text next to an id and an optional order, and its tests cover exact ids, refused
 * documents, newly made ids and replacing a rule in a list.
 */
#include "models/rule.h"

#include <gtest/gtest.h>

// Readable failure output.
void PrintTo(const ParsedRule &rule, std::ostream *out)
{
    *out << toString(rule);
}
// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must stay in the
// namespace of the type they print; moved into the anonymous namespace below, they would not be
// picked up.
void PrintTo(const Rule &rule, std::ostream *out)
{
    *out << toString(rule);
}

namespace {

struct ParseCase {
    std::string line;
    ParsedRule parsed;
    std::string formatted; // what value() writes back
};

// Leaves ruleProvider and subRule at their defaults, which is why the RULE-SET and SUB-RULE rows
// build their ParsedRule directly.
ParsedRule rule(RuleAction action, std::optional<std::string> content, std::optional<std::string> target,
                bool noResolve = false, bool src = false)
{
    return ParsedRule{.ruleAction = action, .content = content, .ruleTarget = target, .noResolve = noResolve, .src = src};
}

TEST(ParsedRuleTest, ParseAndFormatTable)
{
    using enum RuleAction;
    // The first part names the action, the last remaining part is the target and whatever lies
    // between is joined again as content. Parts equal to src or no-resolve are taken out first:
    // "GEOIP,src,CN,DIRECT" leaves CN as content and DIRECT as target, and src is written at the
    // end. Action names are case-sensitive and spaces are kept; an unknown name falls back to
    // DOMAIN. The DOMAIN-SUFFIX and DOMAIN-KEYWORD rows show flags that are parsed but not written
    // back.
    const std::vector<ParseCase> cases{
        {"DOMAIN-SUFFIX,example.com,Proxy", rule(DOMAIN_SUFFIX, "example.com", "Proxy"), "DOMAIN-SUFFIX,example.com,Proxy"},
        {"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve", rule(IP_CIDR, "10.0.0.0/8", "DIRECT", true),
         "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"},
        {"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve,src", rule(IP_CIDR, "10.0.0.0/8", "DIRECT", true, true),
         "IP-CIDR,10.0.0.0/8,DIRECT,src,no-resolve"},
        {"GEOIP,src,CN,DIRECT", rule(GEOIP, "CN", "DIRECT", false, true), "GEOIP,CN,DIRECT,src"},
        {"AND,((DOMAIN,a.com),(NETWORK,UDP)),REJECT", rule(AND, "((DOMAIN,a.com),(NETWORK,UDP))", "REJECT"),
         "AND,((DOMAIN,a.com),(NETWORK,UDP)),REJECT"},
        // Flags are whole parts only.
        {"PROCESS-NAME,no-resolve.exe,DIRECT", rule(PROCESS_NAME, "no-resolve.exe", "DIRECT"),
         "PROCESS-NAME,no-resolve.exe,DIRECT"},
        {"DOMAIN-KEYWORD,src,Proxy", rule(DOMAIN_KEYWORD, "", "Proxy", false, true), "DOMAIN-KEYWORD,,Proxy"},
        {"OR,((DOMAIN,src),(DOMAIN,no-resolve)),Proxy", rule(OR, "((DOMAIN,src),(DOMAIN,no-resolve))", "Proxy"),
         "OR,((DOMAIN,src),(DOMAIN,no-resolve)),Proxy"},
        {"MATCH,DIRECT", rule(MATCH, "", "DIRECT"), "MATCH,,DIRECT"},
        {"MATCH", rule(MATCH, "", "MATCH"), "MATCH,,MATCH"},
        {"example.com", rule(DOMAIN, "", "example.com"), "DOMAIN,,example.com"},
        {"", rule(DOMAIN, "", ""), "DOMAIN,,"},
        {"src,no-resolve", rule(DOMAIN, "", ""), "DOMAIN,,"},
        {"domain-suffix,a.com,Proxy", rule(DOMAIN, "a.com", "Proxy"), "DOMAIN,a.com,Proxy"},
        {" DOMAIN,a.com, Proxy", rule(DOMAIN, "a.com", " Proxy"), "DOMAIN,a.com, Proxy"},
        {"DOMAIN, a.com,,Proxy", rule(DOMAIN, " a.com,", "Proxy"), "DOMAIN, a.com,,Proxy"},
        {"DOMAIN-SUFFIX,a.com,Proxy,src,no-resolve", rule(DOMAIN_SUFFIX, "a.com", "Proxy", true, true),
         "DOMAIN-SUFFIX,a.com,Proxy"},
        {"RULE-SET,ads,REJECT,no-resolve",
         ParsedRule{.ruleAction = RULE_SET, .ruleTarget = "REJECT", .ruleProvider = "ads", .noResolve = true},
         "RULE-SET,ads,REJECT,no-resolve"},
        {"SUB-RULE,(NETWORK,tcp),sub1",
         ParsedRule{.ruleAction = SUB_RULE, .content = "(NETWORK,tcp)", .subRule = "sub1"}, "SUB-RULE,(NETWORK,tcp),sub1"},
    };
    for (const auto &c : cases) {
        const ParsedRule parsed = ParsedRule::parseString(c.line);
        EXPECT_EQ(parsed, c.parsed) << c.line << "\n got " << toString(parsed);
        // A row with an empty third field is checked for parsing alone.
        if (!c.formatted.empty()) {
            EXPECT_EQ(parsed.value(), c.formatted) << c.line;
        }
    }
}

TEST(ParsedRuleTest, FormatsFromEditedFields)
{
    EXPECT_EQ(ParsedRule::empty().value(), "DOMAIN,,");
    // The action decides which fields reach the line. IP_ASN writes content and ruleTarget, so the
    // values in ruleProvider and subRule are left out.
    const ParsedRule edited{.ruleAction = RuleAction::IP_ASN, .content = "13335", .ruleTarget = "Proxy",
                            .ruleProvider = "ignored", .subRule = "ignored", .noResolve = true};
    EXPECT_EQ(edited.value(), "IP-ASN,13335,Proxy,no-resolve");
    // Unset fields become empty parts, so both commas stay and the line keeps its three positions.
    EXPECT_EQ(ParsedRule{.ruleAction = RuleAction::RULE_SET}.value(), "RULE-SET,,");
}

TEST(RuleTest, JsonReadingAndExactIds)
{
    const std::int64_t bigId = (std::int64_t{1} << 53) + 1; // not representable as a double
    const Rule rule{bigId, "DOMAIN,a.com,DIRECT", std::nullopt};
    const Json json = toJson(rule);
    // Passing through a double would turn the last digit into 2, giving 9007199254740992, so
    // reading and writing must stay in integers.
    EXPECT_EQ(json.dump(), R"({"id":9007199254740993,"value":"DOMAIN,a.com,DIRECT","order":null})");
    EXPECT_EQ(fromJson<Rule>(Json::parse(json.dump())), rule);
    // A fractional id is cut to its whole part, 7.9 to 7.
    EXPECT_EQ(fromJson<Rule>(Json::parse(R"({"id":7.9,"value":"x","order":"a0"})")), (Rule{7, "x", "a0"}));

    // The id has to fit a signed 64-bit integer: 1e300 and 18446744073709551615, which is 2^64 -
    // 1, are refused instead of wrapping round. Numbers sent as text are not converted.
    for (const char *bad : {R"({"value":"x"})", R"({"id":null,"value":"x"})", R"({"id":"1","value":"x"})",
                            R"({"id":1,"value":2})", R"({"id":1})", R"({"id":1,"value":"x","order":3})",
                            R"({"id":1e300,"value":"x"})", R"({"id":18446744073709551615,"value":"x"})"})
        EXPECT_THROW(fromJson<Rule>(Json::parse(bad)), AppError) << bad;
}

TEST(RuleTest, FromLineGivesGrowingIdsAndNoOrder)
{
    const Rule first = Rule::fromLine("DOMAIN,a.com,DIRECT");
    const Rule second = Rule::fromLine("DOMAIN,a.com,DIRECT");
    // Both calls get the same text and follow each other directly, so an id source that could
    // repeat a value in quick succession would fail here.
    EXPECT_GT(second.id, first.id);
    EXPECT_EQ(first.value, "DOMAIN,a.com,DIRECT");
    EXPECT_FALSE(first.order);
    EXPECT_FALSE(second.order);
}

TEST(RuleTest, CopyAndPutReplacesInPlaceOrPrepends)
{
    const std::vector<Rule> rules{{1, "a", "a0"}, {2, "b", "a1"}, {3, "c", std::nullopt}};
    // The match is by id. Rule 2 is swapped at its own position, while the unknown id 4 goes to
    // the front. The result is a new vector; the one passed in keeps its three rules and its old
    // value "b".
    const auto replaced = RulesExt::copyAndPut(rules, Rule{2, "B", "a1"});
    EXPECT_EQ(replaced, (std::vector<Rule>{{1, "a", "a0"}, {2, "B", "a1"}, {3, "c", std::nullopt}}));
    const auto added = RulesExt::copyAndPut(rules, Rule{4, "d", std::nullopt});
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added.front().id, 4);
    EXPECT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[1].value, "b");
}

} // namespace
