/*
 * Checks how subscription figures are read from three sources and how a profile-rule link is
 * identified. The header text, the stored JSON and the core's JSON all end in the same
 * SubscriptionInfo, with the same range limits but different rules for keys and number formats.
 * The header cases run as a parameterised test, one per row. ProfileRuleLink is tested for its key
 * text, equality and hash, where the order plays no part.
 */
#include <gtest/gtest.h>

#include "models/profile_rule_link.h"
#include "models/subscription_info.h"

namespace {

// The four figures in expected are upload, download, total and expire, in that order.
struct HeaderCase
{
    const char *header;
    SubscriptionInfo expected;
};

class SubscriptionHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(SubscriptionHeader, ReadsTheFigures)
{
    EXPECT_EQ(SubscriptionInfo::formHString(std::string(GetParam().header)), GetParam().expected)
        << GetParam().header;
}

// Parts are separated by semicolons and empty ones are skipped. The key must match exactly, so a
// space before the equals sign loses the figure while one after it does not. The value must be a
// whole integer: 1.5e12 and 1x give 0. 9223372036854775808 is one more than a signed 64-bit
// integer holds and gives 0 as well, while 9223372036854775807 is kept; likewise 253402300799 is
// the last accepted expiry.
INSTANTIATE_TEST_SUITE_P(
    Values, SubscriptionHeader,
    testing::Values(HeaderCase{"upload=1; download=2; total=3; expire=4", {1, 2, 3, 4}},
                    HeaderCase{"upload=1;;download=2;", {1, 2, 0, 0}},
                    HeaderCase{"UPLOAD=5", {0, 0, 0, 0}},
                    HeaderCase{"upload = 5", {0, 0, 0, 0}},
                    HeaderCase{"upload= 5", {5, 0, 0, 0}},
                    HeaderCase{"total=1.5e12", {0, 0, 0, 0}},
                    HeaderCase{"download=1; download=9", {0, 9, 0, 0}},
                    // A malformed later value replaces a good earlier one: the later part wins.
                    HeaderCase{"download=1; download=x", {0, 0, 0, 0}},
                    HeaderCase{"upload=7=8; total", {7, 0, 0, 0}},
                    HeaderCase{"", {0, 0, 0, 0}},
                    HeaderCase{"total=9223372036854775808", {0, 0, 0, 0}},
                    HeaderCase{"upload=-3; expire=+1700000000", {0, 0, 0, 1700000000}},
                    // Out of range is no figure: negative amounts, an expiry past the year 9999.
                    HeaderCase{"upload=-1; download=-5000; total=-9223372036854775808; expire=9300000000000000",
                               {0, 0, 0, 0}},
                    HeaderCase{"total=9223372036854775807; expire=253402300799", {0, 0, 9223372036854775807, 253402300799}},
                    HeaderCase{"expire=253402300800", {0, 0, 0, 0}},
                    HeaderCase{"expire=-1", {0, 0, 0, 0}},
                    HeaderCase{"total=107374182400; expire=0; upload=1x", {0, 0, 107374182400, 0}}));

TEST(SubscriptionInfoJson, HeaderAbsentGivesZerosAndJsonTruncatesNumbers)
{
    EXPECT_EQ(SubscriptionInfo::formHString(std::nullopt), SubscriptionInfo{});

    // Unlike the header, JSON accepts fractions and cuts them: 1.9 becomes 1. Null and a missing
    // key both give 0.
    auto info = fromJson<SubscriptionInfo>(Json::parse(R"({"upload": 1.9, "total": null, "expire": 2.5})"));
    EXPECT_EQ(info, (SubscriptionInfo{1, 0, 0, 2}));
    // A record stored before figures were checked reads back within range.
    info = fromJson<SubscriptionInfo>(
        Json::parse(R"({"upload": -1, "download": -5000, "total": 100, "expire": 9300000000000000})"));
    EXPECT_EQ(info, (SubscriptionInfo{0, 0, 100, 0}));
    EXPECT_EQ(toJson(SubscriptionInfo{1, 2, 3, 4}).dump(), R"({"upload":1,"download":2,"total":3,"expire":4})");
    // A number sent as text is an error here, not a zero.
    EXPECT_THROW(fromJson<SubscriptionInfo>(Json::parse(R"({"upload": "1"})")), AppError);
}

TEST(SubscriptionInfoJson, CoreFormUsesCapitalisedKeys)
{
    // Null means there is no information at all, which is kept apart from a record of zeros.
    EXPECT_EQ(subscriptionInfoFormCore(Json(nullptr)), std::nullopt);
    EXPECT_EQ(subscriptionInfoFormCore(Json::parse(R"({"Total": 100})")), (SubscriptionInfo{0, 0, 100, 0}));
    // The lower-case upload is an unknown key in this form, so its 5 is dropped and the figure
    // stays 0.
    EXPECT_EQ(subscriptionInfoFormCore(Json::parse(R"({"upload": 5, "Download": 2.7})")), (SubscriptionInfo{0, 2, 0, 0}));
    EXPECT_EQ(subscriptionInfoFormCore(Json::parse(R"({"Upload": -5, "Total": 9, "Expire": 9300000000000000})")),
              (SubscriptionInfo{0, 0, 9, 0}));
    EXPECT_THROW(subscriptionInfoFormCore(Json::parse(R"({"Upload": "5"})")), AppError);
}

TEST(ProfileRuleLink, KeyAndIdentityIgnoreTheOrder)
{
    ProfileRuleLink added{12, 7, RuleScene::added, "a0"};
    // Absent parts are left out together with their underscore, so a link without a profile starts
    // with the rule id.
    EXPECT_EQ(added.key(), "12_7_added");
    EXPECT_EQ((ProfileRuleLink{std::nullopt, 7, RuleScene::added, std::nullopt}).key(), "7_added");
    EXPECT_EQ((ProfileRuleLink{std::nullopt, 7, std::nullopt, std::nullopt}).key(), "7");

    ProfileRuleLink moved = added;
    moved.order = "a5";
    // Only order differs, so the links are equal. The hash has to ignore order as well, because
    // equal keys with different hashes would break lookup in unordered containers.
    EXPECT_EQ(moved, added);
    EXPECT_EQ(std::hash<ProfileRuleLink>{}(moved), std::hash<ProfileRuleLink>{}(added));
    // The scene is part of the identity, unlike the order.
    moved.scene = RuleScene::disabled;
    EXPECT_NE(moved, added);
    EXPECT_EQ(toString(added), "ProfileRuleLink(profileId: 12, ruleId: 7, scene: RuleScene.added, order: a0)");
}

} // namespace
