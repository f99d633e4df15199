/*
 * Checks the records that describe the state of the core: proxy groups, delay results, tracked
 * connections, IP lookup answers and the generic Result. For groups the tests cover both the
 * choice of the current proxy name and the JSON form; delays are checked for their sort order
 * alone. Connections share one sample text, which each test parses anew before editing, so the
 * cases don't influence one another. Refused input must end in an AppError.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "models/delay_state.h"
#include "models/group.h"
#include "models/ip_info.h"
#include "models/result.h"
#include "models/tracker_info.h"
#include "support/json_records.h"

namespace {

// Fields not set here keep their defaults. The fixed name "G" is what the lookup test searches
// for, so groups built here share one name on purpose.
Group groupOf(GroupType type, std::optional<std::string> now)
{
    Group group;
    group.type = type;
    group.now = std::move(now);
    group.name = "G";
    return group;
}

TEST(GroupSelection, ComputedGroupsReportTheirOwnChoice)
{
    struct Case
    {
        GroupType type;
        std::optional<std::string> now;
        std::string chosen;
        std::string expected;
    };
    // URLTest and Fallback report their own now and use the chosen name if now is missing or
    // empty: now "A" with chosen "B" gives "A", now "" gives "B". A Selector works the other way
    // round: chosen "B" wins over now "A", and an empty choice falls back to now. With neither,
    // the result is empty text.
    const Case cases[] = {
        {GroupType::URLTest, "A", "B", "A"},   {GroupType::URLTest, "", "B", "B"},
        {GroupType::URLTest, std::nullopt, "B", "B"}, {GroupType::Fallback, "A", "", "A"},
        {GroupType::Selector, "A", "B", "B"},  {GroupType::Selector, "A", "", "A"},
        {GroupType::Selector, std::nullopt, "", ""}, {GroupType::LoadBalance, "A", "", "A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupOf(c.type, c.now).getCurrentSelectedName(c.chosen), c.expected)
            << enumToString(c.type) << " now=" << c.now.value_or("<none>") << " chosen=" << c.chosen;
}

TEST(GroupsExt, GetGroupGivesTheFirstOfThatName)
{
    EXPECT_EQ(GroupsExt::getGroup({}, "G"), std::nullopt);
    // Both groups carry the same name but differ in type and now, so the comparison shows which of
    // them was returned.
    Group first = groupOf(GroupType::Selector, "A");
    Group second = groupOf(GroupType::URLTest, "B");
    EXPECT_EQ(GroupsExt::getGroup({first, second}, "G"), first);
    EXPECT_EQ(GroupsExt::getGroup({first, second}, "H"), std::nullopt);
}

TEST(GroupJson, ReadsTheCoreAnswerAndRoundTrips)
{
    Group group = fromJson<Group>(Json::parse(R"({
        "type": "URLTest", "name": "Auto", "now": "HK", "hidden": false, "testUrl": "https://t/generate_204",
        "all": [{"name": "HK", "type": "Shadowsocks", "server": "hk.example"}, {"name": "DIRECT", "type": "Direct"}],
        "unknown": 1})"));
    EXPECT_EQ(group.type, GroupType::URLTest);
    ASSERT_EQ(group.all.size(), 2u);
    EXPECT_EQ(group.all[0].server, "hk.example");
    // A proxy without now reads as unset, whereas the group's missing icon becomes empty text.
    EXPECT_EQ(group.all[1].now, std::nullopt);
    EXPECT_EQ(group.icon, "");

    Json written = toJson(group);
    // Keys that were absent from the input are written too, with null for unset values, and the
    // unrecognised "unknown" key is gone.
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"type", "all", "now", "hidden", "testUrl", "icon", "name"}));
    EXPECT_EQ(keysOf(written["all"][1]), (std::vector<std::string>{"name", "type", "now", "server"}));
    EXPECT_TRUE(written["all"][1]["server"].is_null());
    Group back = fromJson<Group>(written);
    EXPECT_EQ(back, group);
    EXPECT_EQ(std::hash<Group>{}(back), std::hash<Group>{}(group));

    // Type and name are enough to read a group; the failure test below removes each of them in
    // turn.
    Group bare = fromJson<Group>(Json::parse(R"({"type": "Selector", "name": "P"})"));
    EXPECT_TRUE(bare.all.empty());
    EXPECT_EQ(bare.hidden, std::nullopt);
}

TEST(GroupJson, DamageFailsTheRead)
{
    // Type names are matched exactly, so neither "selector" nor "select" passes for "Selector". A
    // proxy without a type fails the group that contains it, and an empty object is not accepted
    // as an empty list.
    const char *failing[] = {
        R"({"name": "P"})",
        R"({"type": "Selector"})",
        R"({"type": "selector", "name": "P"})",
        R"({"type": "select", "name": "P"})",
        R"({"type": "Selector", "name": "P", "all": [{"name": "A"}]})",
        R"({"type": "Selector", "name": "P", "all": {}})",
        R"({"type": "Selector", "name": "P", "hidden": "no"})",
    };
    for (const char *text : failing)
        EXPECT_THROW(fromJson<Group>(Json::parse(text)), AppError) << text;
}

TEST(DelayState, SortsMeasuredThenUntestedThenFailed)
{
    std::vector<DelayState> delays;
    // Positive delays come first in ascending order, then 0 for untested, then the negative ones,
    // also ascending: 35, 120, 0, -2, -1. Plain numeric order would put the failures in front.
    for (std::int64_t d : {0, -1, 120, 35, -2})
        delays.push_back({d, d == 120});
    std::sort(delays.begin(), delays.end());
    std::vector<std::int64_t> order;
    for (const auto &d : delays)
        order.push_back(d.delay);
    EXPECT_EQ(order, (std::vector<std::int64_t>{35, 120, 0, -2, -1}));
    // The second field takes no part in the ordering, so two states with the same delay tie even
    // if it differs.
    EXPECT_EQ((DelayState{5, true}).compareTo({5, false}), 0);
}

// The sample leaves out download and downloadSpeed and has fractions in upload, uid and
// uploadSpeed, so that defaults and truncation can be checked on one text.
const char *kConnection = R"({
    "id": "c1", "upload": 10.7, "start": "2026-02-03T04:05:06.789Z",
    "metadata": {"uid": 3.9, "network": "tcp", "sourcePort": "5000", "dnsMode": "fake-ip",
                 "sourceGeoIP": ["CN"], "host": "example.com"},
    "chains": ["HK", "Proxy"], "rule": "Match", "rulePayload": "", "uploadSpeed": 12.5})";

TEST(TrackerInfo, ReadsAConnectionAndRoundTrips)
{
    TrackerInfo info = fromJson<TrackerInfo>(Json::parse(kConnection));
    EXPECT_EQ(info.upload, 10);
    // A missing total counts as 0, while a missing speed stays unset, which keeps "not reported"
    // apart from a speed of zero.
    EXPECT_EQ(info.download, 0);
    EXPECT_EQ(info.metadata.uid, 3);
    EXPECT_EQ(info.metadata.dnsMode, DnsMode::fakeIp);
    EXPECT_EQ(info.downloadSpeed, std::nullopt);
    EXPECT_EQ(info.uploadSpeed, 12);
    EXPECT_EQ(info.start.toMSecsSinceEpoch(), QDateTime::fromString("2026-02-03T04:05:06.789Z", Qt::ISODateWithMs).toMSecsSinceEpoch());

    Json written = toJson(info);
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"id", "upload", "download", "start", "metadata", "chains", "rule",
                                                         "rulePayload", "downloadSpeed", "uploadSpeed"}));
    EXPECT_EQ(written["metadata"]["dnsMode"], "fake-ip");
    // The sample supplies six metadata keys, but the writer puts out the full set of 17.
    EXPECT_EQ(keysOf(written["metadata"]).size(), 17u);
    EXPECT_EQ(fromJson<TrackerInfo>(written), info);
}

TEST(TrackerInfo, MissingRequiredPartsFailTheRead)
{
    // One key is removed per round from a fresh parse. The byte counts and speeds are not in this
    // list because the reader can do without them.
    for (const char *key : {"id", "start", "metadata", "chains", "rule", "rulePayload"}) {
        Json json = Json::parse(kConnection);
        json.erase(key);
        EXPECT_THROW(fromJson<TrackerInfo>(json), AppError) << key;
    }
    // The JSON spelling of the DNS mode is "fake-ip"; the enumerator's own spelling "fakeIp" is
    // refused.
    const std::pair<const char *, Json> damaged[] = {
        {"chains", Json::parse(R"(["HK", 1])")},
        {"start", "not a date"},
        {"metadata", Json::parse(R"({"dnsMode": "fakeIp"})")},
        {"upload", "10"},
    };
    for (const auto &[key, value] : damaged) {
        Json json = Json::parse(kConnection);
        json[key] = value;
        EXPECT_THROW(fromJson<TrackerInfo>(json), AppError) << key;
    }
}

TEST(IpInfo, EachReaderNeedsBothOfItsTexts)
{
    using Reader = IpInfo (*)(const Json &);
    struct Case
    {
        Reader read;
        const char *answer;
        bool valid;
    };
    // Each reader accepts just its own pair of key names: fromIpCcJson finds no "cc" in an answer
    // that has "country_code" and fails. Null or numeric values are not turned into text, so the
    // ip 1234 is refused.
    const Case cases[] = {
        {IpInfo::fromIpCountryCodeJson, R"({"ip": "1.2.3.4", "country_code": "JP"})", true},
        {IpInfo::fromIpCountryCodeJson, R"({"ip": null, "country_code": "JP"})", false},
        {IpInfo::fromIpCountryCodeJson, R"({"ip": 1234, "country_code": "JP"})", false},
        {IpInfo::fromIpCountryCodeJson, R"({"ip": "1.2.3.4"})", false},
        {IpInfo::fromIpCcJson, R"({"ip": "1.2.3.4", "cc": "JP"})", true},
        {IpInfo::fromIpCcJson, R"({"ip": "1.2.3.4", "country_code": "JP"})", false},
        {IpInfo::fromQueryCountryCodeJson, R"({"query": "1.2.3.4", "countryCode": "JP"})", true},
        {IpInfo::fromQueryCountryCodeJson, R"({"ip": "1.2.3.4", "countryCode": "JP"})", false},
        {IpInfo::fromIpCountryJson, R"({"ip": "1.2.3.4", "country": "JP"})", true},
        {IpInfo::fromIpCountryJson, R"(["1.2.3.4", "JP"])", false},
    };
    for (const Case &c : cases) {
        Json answer = Json::parse(c.answer);
        if (c.valid) {
            EXPECT_EQ(c.read(answer), (IpInfo{"1.2.3.4", "JP"})) << c.answer;
            continue;
        }
        // A try block is used in place of EXPECT_THROW because the message is checked as well.
        // ADD_FAILURE is reached if the reader returns normally, which would otherwise pass
        // unnoticed.
        try {
            c.read(answer);
            ADD_FAILURE() << "accepted " << c.answer;
        } catch (const AppError &error) {
            EXPECT_STREQ(error.what(), "invalid json");
        }
    }
}

TEST(Result, SuccessAndError)
{
    auto failed = Result<std::vector<int>>::error("boom");
    EXPECT_EQ(failed.type, ResultType::error);
    // A failed result holds no data at all, which differs from a success with an empty list.
    EXPECT_EQ(failed.data, std::nullopt);
    EXPECT_EQ(failed.message, "boom");
    EXPECT_EQ(Result<std::vector<int>>::success({1, 2}), Result<std::vector<int>>::success({1, 2}));
    EXPECT_NE(Result<std::vector<int>>::success({1, 2}), Result<std::vector<int>>::success({2, 1}));
}

} // namespace
