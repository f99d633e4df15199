/*
 * Turns enum values into text and JSON and reads them back, comparing the results with fixed
 * expectations. Some checks go through templates that work for any enum, such as enumFromJson and
 * enumName; others use helpers tied to one enum, such as parseProfileType or nextMode. Bad input
 * is expected to end in an AppError, in an empty optional or in a given fallback, depending on
 * which reader is called. Several expectations fix counts, indexes and declaration order, so
 * adding or moving an enumerator means updating them here too. The tests share no state and can
 * run in any order.
 */
#include "enum/enums.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Returns the message of the AppError thrown while reading, or "no error" when the value is
// accepted, so a wrong acceptance shows up as an ordinary text mismatch. Exceptions of another
// type pass through and fail the test. A C++ string passed in becomes a JSON string value; it is
// not parsed as JSON.
template <AppEnum E>
std::string readError(const ordered_json &json)
{
    try {
        enumFromJson<E>(json);
    } catch (const AppError &error) {
        return error.message();
    }
    return "no error";
}

TEST(EnumsTest, StoredTextsDifferFromNamesOnlyWhereDeclared)
{
    struct Case {
        std::string text;
        // Empty means that the text must be refused.
        std::optional<DnsMode> dns;
    };
    // The last four rows are near misses: two enumerator names, a changed capital and a leading
    // space. All must be refused, so matching neither trims nor ignores case.
    const std::vector<Case> cases{{"fake-ip", DnsMode::fakeIp}, {"redir-host", DnsMode::redirHost},
                                  {"normal", DnsMode::normal},  {"hosts", DnsMode::hosts},
                                  {"fakeIp", std::nullopt},     {"redirHost", std::nullopt},
                                  {"Fake-ip", std::nullopt},    {" fake-ip", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(enumTryFromText<DnsMode>(c.text), c.dns) << c.text;
    EXPECT_EQ(enumToJson(DnsMode::fakeIp), "fake-ip");
    EXPECT_EQ(enumToJson(DnsMode::redirHost), "redir-host");
    // The name stays the C++ identifier even where the stored text has a hyphen.
    EXPECT_EQ(enumName(DnsMode::fakeIp), "fakeIp");

    // This enum is stored as an address: the empty text reads as close and one exact address as
    // open. Port 9091 or the enumerator's name must throw rather than count as open.
    EXPECT_EQ(enumFromJson<ExternalControllerStatus>(""), ExternalControllerStatus::close);
    EXPECT_EQ(enumFromJson<ExternalControllerStatus>("127.0.0.1:9090"), ExternalControllerStatus::open);
    EXPECT_THROW(enumFromJson<ExternalControllerStatus>("127.0.0.1:9091"), AppError);
    EXPECT_THROW(enumFromJson<ExternalControllerStatus>("open"), AppError);
    EXPECT_EQ(externalControllerText(ExternalControllerStatus::open), "127.0.0.1:9090");
    EXPECT_EQ(externalControllerText(ExternalControllerStatus::close), "");
}

TEST(EnumsTest, ResultTypeIsWrittenAsNumbers)
{
    // dump() gives the serialized JSON, so a bare 0 proves a number; a JSON string would come out
    // with its quotes.
    EXPECT_EQ(enumToJson(ResultType::success).dump(), "0");
    EXPECT_EQ(enumToJson(ResultType::error).dump(), "-1");
    EXPECT_EQ(enumFromJson<ResultType>(ordered_json(0)), ResultType::success);
    EXPECT_EQ(enumFromJson<ResultType>(ordered_json(-1)), ResultType::error);
    EXPECT_THROW(enumFromJson<ResultType>(ordered_json(2)), AppError);
    EXPECT_THROW(enumFromJson<ResultType>(ordered_json("success")), AppError);
}

TEST(EnumsTest, UnknownTextErrorNamesValueAndListsAcceptedTexts)
{
    // The refused value is shown as JSON, so a string keeps its quotes and a number has none. The
    // list that follows uses the stored forms: fake-ip rather than fakeIp, and 0, -1 for
    // ResultType.
    EXPECT_EQ(readError<Mode>("Rule"), R"(Invalid value "Rule" for Mode. Supported values: rule, global, direct)");
    EXPECT_EQ(readError<Mode>(ordered_json(3)), "Invalid value 3 for Mode. Supported values: rule, global, direct");
    EXPECT_EQ(readError<DnsMode>("fakeIp"),
              R"(Invalid value "fakeIp" for DnsMode. Supported values: normal, fake-ip, redir-host, hosts)");
    EXPECT_EQ(readError<ResultType>(ordered_json(2)), "Invalid value 2 for ResultType. Supported values: 0, -1");

    // A default-constructed JSON value is null. This covers a value that is there but null, while
    // the nullptr passed at the end covers one that is not there at all; both must throw.
    const ordered_json null;
    try {
        enumFromJsonRequired<CoreEventType>(&null);
        FAIL() << "a required value must not be null";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(),
                  "A value must be provided for CoreEventType. Supported values: log, delay, request, loaded, crash");
    }
    EXPECT_THROW(enumFromJsonRequired<ActionMethod>(nullptr), AppError);
}

TEST(EnumsTest, FindProcessModeFallsBackOnlyWhereAsked)
{
    // The fallback replaces a text that is not known, and a known text must win over it: "off"
    // gives off although the fallback is always. Without a fallback the same unknown text throws.
    EXPECT_EQ(enumFromJsonOr<FindProcessMode>("sometimes", FindProcessMode::always), FindProcessMode::always);
    EXPECT_EQ(enumFromJsonOr<FindProcessMode>("off", FindProcessMode::always), FindProcessMode::off);
    EXPECT_THROW(enumFromJson<Mode>("sometimes"), AppError);
}

TEST(EnumsTest, GroupTypeHasTwoTextForms)
{
    // The spelling used in profiles. The loop checks both directions, so the two functions must
    // stay exact inverses; JSON uses the enumerator names instead, and neither reader takes the
    // other's form.
    const std::vector<std::pair<std::string, GroupType>> kernel{{"select", GroupType::Selector},
                                                                {"url-test", GroupType::URLTest},
                                                                {"fallback", GroupType::Fallback},
                                                                {"load-balance", GroupType::LoadBalance},
                                                                {"relay", GroupType::Relay}};
    for (const auto &[text, type] : kernel) {
        EXPECT_EQ(parseProfileType(text), type);
        EXPECT_EQ(groupTypeProfileText(type), text);
    }
    for (const char *bad : {"Selector", "SELECT", "url_test", ""})
        EXPECT_THROW(parseProfileType(bad), AppError) << bad;
    EXPECT_EQ(enumFromJson<GroupType>("Selector"), GroupType::Selector);
    EXPECT_THROW(enumFromJson<GroupType>("select"), AppError);

    EXPECT_EQ(groupTypeValueList(), (std::vector<std::string>{"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"}));
    // Runs over the whole enum, so a group type added later is expected not to be computed until
    // this condition names it.
    for (GroupType type : enumValues<GroupType>())
        EXPECT_EQ(isComputedSelected(type), type == GroupType::URLTest || type == GroupType::Fallback);
}

TEST(EnumsTest, RuleActions)
{
    EXPECT_EQ(enumCount<RuleAction>(), 33u);
    EXPECT_EQ(enumToString(RuleAction::DOMAIN_SUFFIX), "RuleAction.DOMAIN_SUFFIX");
    // Underscores turn into hyphens in the rule text, while enumToString keeps the identifier.
    EXPECT_EQ(ruleActionText(RuleAction::DOMAIN_SUFFIX), "DOMAIN-SUFFIX");
    EXPECT_EQ(ruleActionText(RuleAction::PROCESS_NAME_REGEX), "PROCESS-NAME-REGEX");
    EXPECT_EQ(enumIndex(RuleAction::MATCH), 32);

    // The 33 actions less the three excluded below leave 30.
    const auto added = addedRuleActions();
    EXPECT_EQ(added.size(), 30u);
    EXPECT_EQ(added.front(), RuleAction::DOMAIN);
    EXPECT_EQ(added.back(), RuleAction::NOT);
    for (RuleAction excluded : {RuleAction::MATCH, RuleAction::RULE_SET, RuleAction::SUB_RULE})
        EXPECT_EQ(std::count(added.begin(), added.end(), excluded), 0);

    // Collected in enum order, so the comparison fixes the order of these actions as well as which
    // ones take parameters.
    std::vector<RuleAction> withParams;
    for (RuleAction action : enumValues<RuleAction>())
        if (hasParams(action))
            withParams.push_back(action);
    EXPECT_EQ(withParams, (std::vector<RuleAction>{RuleAction::IP_CIDR, RuleAction::IP_CIDR6, RuleAction::IP_SUFFIX,
                                                   RuleAction::IP_ASN, RuleAction::GEOIP, RuleAction::SRC_IP_ASN,
                                                   RuleAction::RULE_SET}));
}

TEST(EnumsTest, ActionMethodNamesInOrder)
{
    EXPECT_EQ(enumCount<ActionMethod>(), 39u);
    // Samples rather than the full list. An enumerator inserted at 20 would move
    // sideLoadExternalProvider from 22 to 23 and fail here; index 38 is the last of the 39.
    const std::vector<std::pair<int, std::string>> probes{
        {0, "message"},        {1, "initClash"},      {13, "asyncTestDelay"},      {22, "sideLoadExternalProvider"},
        {29, "crash"},         {30, "setupConfig"},   {31, "deleteFile"},          {38, "getCurrentProfileName"}};
    for (const auto &[index, name] : probes) {
        EXPECT_EQ(enumName(static_cast<ActionMethod>(index)), name);
        EXPECT_EQ(enumIndex(enumFromJson<ActionMethod>(name)), index);
    }
}

TEST(EnumsTest, ModeStepsAroundAndTextForms)
{
    EXPECT_EQ(nextMode(Mode::rule), Mode::global);
    EXPECT_EQ(nextMode(Mode::global), Mode::direct);
    EXPECT_EQ(nextMode(Mode::direct), Mode::rule);
    EXPECT_EQ(enumToString(Mode::rule), "Mode.rule");
    EXPECT_EQ(enumToString(GroupType::URLTest), "GroupType.URLTest");
    EXPECT_EQ(enumToString(FunctionTag::checkIp), "FunctionTag.checkIp");
    // delete is a C++ keyword, so the enumerator carries a trailing underscore that must not show
    // up in either text direction.
    EXPECT_EQ(enumToString(ChipType::delete_), "ChipType.delete");
    EXPECT_EQ(enumFromJson<ChipType>("delete"), ChipType::delete_);
    EXPECT_EQ(enumIndex(TrafficUnit::TB), 4);
}

TEST(EnumsTest, DashboardCardsAndModifiers)
{
    const auto defaults = defaultDashboardWidgets();
    ASSERT_EQ(defaults.size(), 7u);
    EXPECT_EQ(defaults[1], DashboardWidget::systemProxyButton);
    for (DashboardWidget widget : defaults)
        EXPECT_TRUE(dashboardWidgetSupported(widget)) << enumName(widget);
    EXPECT_FALSE(dashboardWidgetSupported(DashboardWidget::vpnButton));
    EXPECT_EQ(dashboardWidgetColumnSpan(DashboardWidget::networkSpeed), 8);
    EXPECT_EQ(dashboardWidgetColumnSpan(DashboardWidget::intranetIp), 4);

    for (KeyboardModifier modifier : enumValues<KeyboardModifier>())
        EXPECT_FALSE(modifierPhysicalKeys(modifier).empty()) << enumName(modifier);
    EXPECT_EQ(modifierPhysicalKeys(KeyboardModifier::control).front(), PhysicalKeys::controlLeft);

    // A boundary width belongs to the narrower mode: 600 is still mobile and 600.5 is laptop, 840
    // is still laptop and 841 is desktop.
    EXPECT_EQ(viewModeForWidth(600), ViewMode::mobile);
    EXPECT_EQ(viewModeForWidth(600.5), ViewMode::laptop);
    EXPECT_EQ(viewModeForWidth(840), ViewMode::laptop);
    EXPECT_EQ(viewModeForWidth(841), ViewMode::desktop);
}

} // namespace
