/*
 * Holds the operations that single enumerations need beyond the generic text and JSON helpers.
 * Several of them turn a value into an index or walk the values in declaration order, so the order
 * in the header decides what they return. Kernel group texts come from a separate table here,
 * while rule and controller texts are read from the traits. The functions keep no state between
 * calls, and the lists they return are built anew each time.
 */
#include "enum/enums.h"

#include <algorithm>

namespace {
// Indexed by GroupType, so entries must follow its declaration order; a new group type needs its
// text at the same position, or lookups shift or run past the end.
constexpr std::array<std::string_view, 5> groupTypeProfileTexts{"select", "url-test", "fallback", "load-balance",
                                                                 "relay"};
}

Mode nextMode(Mode mode)
{
    // The modulo wraps the last mode to the first: direct is 2, and (2 + 1) % 3 gives 0, rule.
    const auto next = (static_cast<std::size_t>(mode) + 1) % enumCount<Mode>();
    return static_cast<Mode>(next);
}

GroupType parseProfileType(std::string_view text)
{
    for (GroupType type : enumValues<GroupType>())
        if (groupTypeProfileTexts[static_cast<std::size_t>(type)] == text)
            return type;
    throw AppError("UnimplementedError: unknown group type \"" + std::string(text) + "\"");
}

std::string_view groupTypeProfileText(GroupType type)
{
    return groupTypeProfileTexts[static_cast<std::size_t>(type)];
}

bool isComputedSelected(GroupType type)
{
    return type == GroupType::URLTest || type == GroupType::Fallback;
}

std::vector<std::string> groupTypeValueList()
{
    std::vector<std::string> names;
    for (GroupType type : enumValues<GroupType>()) {
        // "GroupType.URLTest" is cut after its last dot, leaving "URLTest".
        const std::string text = enumToString(type);
        names.push_back(text.substr(text.rfind('.') + 1));
    }
    return names;
}

std::string_view ruleActionText(RuleAction action)
{
    return enumText(action);
}

bool hasParams(RuleAction action)
{
    // The default also catches actions added later, so a new one gets no flags until it is listed
    // here.
    switch (action) {
    case RuleAction::GEOIP:
    case RuleAction::IP_ASN:
    case RuleAction::SRC_IP_ASN:
    case RuleAction::IP_CIDR:
    case RuleAction::IP_CIDR6:
    case RuleAction::IP_SUFFIX:
    case RuleAction::RULE_SET:
        return true;
    default:
        return false;
    }
}

std::vector<RuleAction> addedRuleActions()
{
    std::vector<RuleAction> actions;
    // The logical actions AND, OR and NOT stay in the list, which keeps declaration order.
    for (RuleAction action : enumValues<RuleAction>())
        if (action != RuleAction::MATCH && action != RuleAction::RULE_SET && action != RuleAction::SUB_RULE)
            actions.push_back(action);
    return actions;
}

std::string_view externalControllerText(ExternalControllerStatus status)
{
    return enumText(status);
}

SupportPlatform currentPlatform()
{
    return SupportPlatform::Windows;
}

int dashboardWidgetColumnSpan(DashboardWidget widget)
{
    return widget == DashboardWidget::networkSpeed || widget == DashboardWidget::outboundModeV2 ? 8 : 4;
}

std::vector<SupportPlatform> dashboardWidgetPlatforms(DashboardWidget widget)
{
    // The VPN card exists only on mobile platforms, which this build does not know.
    if (widget == DashboardWidget::vpnButton)
        return {};
    return {SupportPlatform::Windows};
}

bool dashboardWidgetSupported(DashboardWidget widget, SupportPlatform platform)
{
    // An empty platform list makes the search fail, so vpnButton is unsupported for whatever
    // platform is asked.
    const auto platforms = dashboardWidgetPlatforms(widget);
    return std::find(platforms.begin(), platforms.end(), platform) != platforms.end();
}

std::vector<DashboardWidget> defaultDashboardWidgets()
{
    return {DashboardWidget::networkSpeed,     DashboardWidget::systemProxyButton, DashboardWidget::tunButton,
            DashboardWidget::outboundMode,     DashboardWidget::networkDetection,  DashboardWidget::trafficUsage,
            DashboardWidget::intranetIp};
}

std::vector<std::uint32_t> modifierPhysicalKeys(KeyboardModifier modifier)
{
    using namespace PhysicalKeys;
    switch (modifier) {
    case KeyboardModifier::alt:
        return {altLeft, altRight};
    case KeyboardModifier::capsLock:
        return {capsLock};
    case KeyboardModifier::control:
        return {controlLeft, controlRight};
    case KeyboardModifier::fn:
        return {fn};
    case KeyboardModifier::meta:
        return {metaLeft, metaRight};
    case KeyboardModifier::shift:
        return {shiftLeft, shiftRight};
    }
    // Reached only by a value cast from outside the enumeration, since the switch covers each
    // modifier.
    return {};
}

ViewMode viewModeForWidth(double width)
{
    // Both limits are inclusive: 600 is still mobile, 600.5 is laptop, 840 is laptop.
    if (width <= 600)
        return ViewMode::mobile;
    if (width <= 840)
        return ViewMode::laptop;
    return ViewMode::desktop;
}
