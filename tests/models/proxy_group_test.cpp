/*
 * Pins down how a ProxyGroup is read from JSON and written back. One test fixes the full set and
 * order of written keys, one lists which documents are accepted or refused, and one sends
 * filled-in records through fromJson and toJson. tryRead turns a refused document into an empty
 * optional, so bad input can stand in the same table as good input.
 */
#include "models/proxy_group.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

namespace {

TEST(ProxyGroupTest, MinimalGroupWritesAllKeysAndReadsBack)
{
    const auto group = tryRead<ProxyGroup>(R"({"name":"Auto","type":"url-test"})");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->type, GroupType::URLTest);
    const Json json = toJson(*group);
    // The dumped text is compared, so key order counts too. Unset fields are written as null
    // rather than left out.
    EXPECT_EQ(json.dump(), R"({"name":"Auto","type":"url-test","proxies":null,"use":null,"interval":null,)"
                           R"("lazy":null,"url":null,"timeout":null,"max-failed-times":null,"filter":null,)"
                           R"("exclude-filter":null,"exclude-type":null,"expected-status":null,"hidden":null,)"
                           R"("icon":null})");
    EXPECT_EQ(fromJson<ProxyGroup>(json), *group);
}

TEST(ProxyGroupTest, ReadingRules)
{
    struct Case {
        std::string json;
        bool reads;
    };
    // Type names match exactly, so "Select" is refused where "select" is read. Null is accepted
    // for timeout but not for name, one wrong list element spoils the whole record, and unknown
    // keys are ignored.
    const std::vector<Case> cases{
        {R"({"name":"G","type":"URLTest"})", false},
        {R"({"name":"G","type":"Select"})", false},
        {R"({"name":"G"})", false},
        {R"({"type":"select"})", false},
        {R"({"name":null,"type":"select"})", false},
        {R"({"name":"G","type":"select","proxies":["a",1]})", false},
        {R"({"name":"G","type":"select","use":"p"})", false},
        {R"({"name":"G","type":"select","lazy":"true"})", false},
        {R"({"name":"G","type":"select","interval":"300"})", false},
        {R"({"name":"G","type":"relay","interval":300.7,"timeout":null,"unknown":1})", true},
        {R"({"name":"G","type":"load-balance","expected-status":{"any":[1]}})", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tryRead<ProxyGroup>(c.json).has_value(), c.reads) << c.json;
    // The fraction is cut off, not rounded, which would give 301.
    EXPECT_EQ(tryRead<ProxyGroup>(R"({"name":"G","type":"fallback","interval":300.7})")->interval, 300);
}

TEST(ProxyGroupTest, FullGroupRoundTripsWithItsValuesUnchanged)
{
    for (const char *status : {"204", "200/302", "[]"}) {
        Json stored = Json::parse(R"({"name":"G","type":"fallback","proxies":["a","b"],"use":["p1"],"interval":300,)"
                                  R"("lazy":true,"url":"https://t/gen_204","timeout":5000,"max-failed-times":3,)"
                                  R"("filter":"HK","exclude-filter":"(?i)test","exclude-type":"Direct",)"
                                  R"("expected-status":null,"hidden":false,"icon":"https://i/x.png"})");
        // Only 204 goes in as a JSON number. The others are wrapped in quotes before parsing, so
        // [] is stored as two characters of text, not as an array, and must come back as text.
        stored["expected-status"] = std::string(status) == "204" ? Json(204) : Json::parse("\"" + std::string(status) + "\"");
        const ProxyGroup group = fromJson<ProxyGroup>(stored);
        EXPECT_EQ(group.excludeFilter, "(?i)test");
        EXPECT_EQ(toJson(group), stored);
        EXPECT_EQ(toJson(group).dump(), stored.dump());
    }
}

} // namespace
