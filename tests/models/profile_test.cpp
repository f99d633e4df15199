/*
 * Checks the Profile record and the list helpers in ProfilesExt. A profile with its fields filled
 * in goes through JSON text and back, then sparse and damaged documents show which keys are
 * required and which have defaults. The remaining tests cover the label shown to the user, which
 * falls back to the id, and copyAndAddProfile, which uses that shown label to keep names unique
 * while adding or replacing by id.
 */
#include <gtest/gtest.h>

#include "common/scheduler.h"
#include "models/profile.h"

namespace {

// The values differ from the defaults, such as autoUpdate, which is true unless stored otherwise,
// so a field lost on the way shows up as an inequality. The script id is odd and above 2^53 as
// well, so it too would be damaged by a double.
Profile sampleProfile()
{
    Profile profile;
    profile.id = 9007199254740993; // 2^53 + 1: not representable as a double
    profile.label = "Home";
    profile.currentGroupName = "Proxy";
    profile.url = "https://example.com/sub";
    profile.lastUpdateDate = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    profile.autoUpdateDuration = std::chrono::seconds(3600);
    profile.subscriptionInfo = SubscriptionInfo{1, 2, 3, 4};
    profile.autoUpdate = false;
    profile.selectedMap = {{"Proxy", "HK 01"}, {"Auto", "JP"}};
    profile.unfoldSet = {"Proxy"};
    profile.overwriteType = OverwriteType::script;
    profile.scriptId = 9007199254740995;
    profile.order = 3;
    return profile;
}

TEST(ProfileJson, RoundTripKeepsEveryFieldAndTheKeyOrder)
{
    Profile profile = sampleProfile();
    Json written = toJson(profile);
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "label", "currentGroupName", "url", "lastUpdateDate",
                                              "autoUpdateDuration", "subscriptionInfo", "autoUpdate", "selectedMap",
                                              "unfoldSet", "overwriteType", "scriptId", "order"}));
    // The duration is stored in microseconds: 3600 s x 1,000,000 = 3600000000.
    EXPECT_EQ(written["autoUpdateDuration"], 3600000000LL);
    EXPECT_EQ(written["overwriteType"], "script");

    // Going through dumped text, not just the Json object, also tests how the large ids are
    // printed and parsed.
    Profile read = fromJson<Profile>(Json::parse(written.dump()));
    EXPECT_EQ(read, profile);
    EXPECT_EQ(read.id, 9007199254740993);
    EXPECT_EQ(std::hash<Profile>{}(read), std::hash<Profile>{}(profile));

    Profile empty;
    empty.id = 1;
    Json nulls = toJson(empty);
    EXPECT_TRUE(nulls["currentGroupName"].is_null());
    EXPECT_TRUE(nulls["lastUpdateDate"].is_null());
    EXPECT_TRUE(nulls["subscriptionInfo"].is_null());
    // The explicit nulls must read back as unset fields, or a saved empty profile would fail to
    // load.
    EXPECT_EQ(fromJson<Profile>(nulls), empty);
}

TEST(ProfileJson, ReaderDefaultsAndFailures)
{
    // Just id and autoUpdateDuration are required. The id 12.9 is cut to 12, and 86400000000
    // microseconds make 24 hours.
    Profile minimal = fromJson<Profile>(Json::parse(R"({"id": 12.9, "autoUpdateDuration": 86400000000})"));
    EXPECT_EQ(minimal.id, 12);
    EXPECT_EQ(minimal.label, "");
    EXPECT_TRUE(minimal.autoUpdate);
    EXPECT_EQ(minimal.overwriteType, OverwriteType::standard);
    EXPECT_EQ(minimal.autoUpdateDuration, std::chrono::hours(24));
    EXPECT_EQ(minimal.subscriptionInfo, std::nullopt);

    // The first two entries each lack one required key. The others have both and damage one
    // further field, apart from the last, which is no object.
    const char *failing[] = {
        R"({"autoUpdateDuration": 1})",
        R"({"id": 1})",
        R"({"id": 1, "autoUpdateDuration": 1, "overwriteType": "Script"})",
        R"({"id": 1, "autoUpdateDuration": 1, "label": 5})",
        R"({"id": 1, "autoUpdateDuration": 1, "lastUpdateDate": "yesterday"})",
        R"({"id": 1, "autoUpdateDuration": 1, "selectedMap": {"a": 1}})",
        R"({"id": 1, "autoUpdateDuration": 1, "unfoldSet": "a"})",
        R"({"id": 1, "autoUpdateDuration": 1, "subscriptionInfo": []})",
        R"([])",
    };
    for (const char *text : failing)
        EXPECT_THROW(fromJson<Profile>(Json::parse(text)), AppError) << text;
}

TEST(ProfileRecord, GettersAndNewProfiles)
{
    ScopedVirtualScheduler clock;
    // No time is advanced between the two calls, so the ids have to differ even for profiles made
    // at the same virtual moment.
    Profile a = Profile::normal(std::nullopt, "https://example.com/a");
    Profile b = Profile::normal("File");
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.label, "");
    // The type follows from the URL: a profile without one counts as a file.
    EXPECT_EQ(a.type(), ProfileType::url);
    EXPECT_EQ(b.type(), ProfileType::file);
    EXPECT_EQ(a.realLabel(), std::to_string(a.id));
    EXPECT_EQ(a.updatingKey(), "profile_" + std::to_string(a.id));
    // A label of nothing but spaces is treated as empty and the id is shown; otherwise the
    // surrounding spaces are trimmed for display.
    b.label = "   ";
    EXPECT_EQ(b.realLabel(), std::to_string(b.id));
    b.label = "  Work  ";
    EXPECT_EQ(b.realLabel(), "Work");
}

Profile labelled(std::int64_t id, const std::string &label)
{
    Profile profile;
    profile.id = id;
    profile.label = label;
    return profile;
}

TEST(ProfilesExt, LabelsStayUnique)
{
    struct Case
    {
        std::vector<Profile> list;
        Profile added;
        std::string storedLabel;
    };
    // Labels are compared in their shown form. " A " clashes with "A" and becomes "A(1)", but "  A
    // " without a clash is stored with its spaces. The number rises until it is free, so "A" next
    // to "A" and "A(1)" gives "A(2)". An empty label on id 2 is shown as "2", clashes with a
    // profile labelled "2" and becomes "2(1)". A profile with the same id is no clash, since it is
    // the one being replaced.
    const Case cases[] = {
        {{labelled(1, "A")}, labelled(2, "A"), "A(1)"},
        {{labelled(1, "A"), labelled(3, "A(1)")}, labelled(2, "A"), "A(2)"},
        {{labelled(1, "A")}, labelled(1, "A"), "A"},
        {{labelled(1, "B")}, labelled(2, "  A "), "  A "},
        {{labelled(1, "A")}, labelled(2, " A "), "A(1)"},
        {{labelled(1, "2")}, labelled(2, ""), "2(1)"},
        {{}, labelled(2, ""), ""},
    };
    for (const Case &c : cases) {
        // The stored profile is returned beside the new list because its label may differ from the
        // one passed in; callers that need the final name must use this copy.
        auto [list, stored] = ProfilesExt::copyAndAddProfile(c.list, c.added);
        EXPECT_EQ(stored.label, c.storedLabel) << c.added.label;
        EXPECT_EQ(ProfilesExt::getProfile(list, c.added.id), stored);
    }

    // Replacing keeps the position; the original list is untouched.
    std::vector<Profile> list = {labelled(1, "A"), labelled(2, "B")};
    auto [updated, stored] = ProfilesExt::copyAndAddProfile(list, labelled(1, "C"));
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0].label, "C");
    EXPECT_EQ(list[0].label, "A");
    // No id and an unknown id both give an empty result instead of an error.
    EXPECT_EQ(ProfilesExt::getProfile(list, std::nullopt), std::nullopt);
    EXPECT_EQ(ProfilesExt::getProfile(list, 7), std::nullopt);
}

} // namespace
