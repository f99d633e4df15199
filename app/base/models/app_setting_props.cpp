/*
 * Converts the application settings record to and from JSON and gives its text form and hash.
 * fromJson is the strict reader; safeFromJson wraps it and answers a failure with a complete
 * default record. The card list has a tolerant reader of its own, which the strict one calls after
 * checking for an array. Reader, writer, text form and hash each list the fields by hand, so a new
 * field has to be added to all four.
 */
#include "models/app_setting_props.h"

#include "common/operator_settings.h"
#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

// Runs for every default-constructed AppSettingProps, as the initializer of testUrl, so a default
// record takes the operator's setting as it is at that moment.
std::string defaultTestUrl()
{
    return operatorSettings().string("defaultTestUrl", "https://www.gstatic.com/generate_204");
}

std::vector<DashboardWidget> dashboardWidgetsSafeFormJson(const Json *json)
{
    if (json == nullptr || !json->is_array())
        return defaultDashboardWidgets();
    // An empty array is valid and gives an empty list, not the default cards. Order and duplicates
    // are kept as stored.
    std::vector<DashboardWidget> widgets;
    for (const Json &element : *json) {
        // The type test has to come first, since get_ref works only on a string. A number or null
        // becomes nullopt and leaves by the same exit as an unknown name.
        auto widget = element.is_string() ? enumTryFromText<DashboardWidget>(element.get_ref<const std::string &>())
                                          : std::nullopt;
        // Cards collected so far are dropped too: two known names followed by an unknown one give
        // the default cards, not the two.
        if (!widget)
            return defaultDashboardWidgets();
        widgets.push_back(*widget);
    }
    return widgets;
}

template <>
AppSettingProps fromJson<AppSettingProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "AppSettingProps");
    AppSettingProps props;
    JsonRead::get(object, "locale", props.locale);
    if (const Json *widgets = JsonRead::find(object, "dashboardWidgets")) {
        // Stricter than the function called below, which would accept a non-array: a wrong type
        // here fails the whole record, while an unknown card name costs only the card list.
        if (!widgets->is_array())
            JsonRead::fail("dashboardWidgets", "an array");
        props.dashboardWidgets = dashboardWidgetsSafeFormJson(widgets);
    }
    JsonRead::get(object, "onlyStatisticsProxy", props.onlyStatisticsProxy);
    JsonRead::get(object, "autoLaunch", props.autoLaunch);
    JsonRead::get(object, "silentLaunch", props.silentLaunch);
    JsonRead::get(object, "autoRun", props.autoRun);
    JsonRead::get(object, "openLogs", props.openLogs);
    JsonRead::get(object, "closeConnections", props.closeConnections);
    JsonRead::get(object, "testUrl", props.testUrl);
    JsonRead::get(object, "isAnimateToPage", props.isAnimateToPage);
    JsonRead::get(object, "showLabel", props.showLabel);
    JsonRead::get(object, "crashlytics", props.crashlytics);
    JsonRead::get(object, "minimizeOnExit", props.minimizeOnExit);
    JsonRead::get(object, "hidden", props.hidden);
    JsonRead::get(object, "developerMode", props.developerMode);
    JsonRead::get(object, "restoreStrategy", props.restoreStrategy);
    JsonRead::get(object, "showTrayTitle", props.showTrayTitle);
    return props;
}

// A failure in a late field also discards the values read before it, because they sit in the local
// record of fromJson.
AppSettingProps AppSettingProps::safeFromJson(const Json *json)
{
    // Has to precede the lambda, which dereferences the pointer.
    if (json == nullptr || !json->is_object())
        return {};
    return JsonRead::safely([&] { return fromJson<AppSettingProps>(*json); }, AppSettingProps{});
}

// The keys must stay equal to those fromJson asks for, or a saved setting is not found on the next
// read.
Json toJson(const AppSettingProps &p)
{
    using JsonWrite::value;
    return {
        {"locale", value(p.locale)},
        {"dashboardWidgets", value(p.dashboardWidgets)},
        {"onlyStatisticsProxy", p.onlyStatisticsProxy},
        {"autoLaunch", p.autoLaunch},
        {"silentLaunch", p.silentLaunch},
        {"autoRun", p.autoRun},
        {"openLogs", p.openLogs},
        {"closeConnections", p.closeConnections},
        {"testUrl", p.testUrl},
        {"isAnimateToPage", p.isAnimateToPage},
        {"showLabel", p.showLabel},
        {"crashlytics", p.crashlytics},
        {"minimizeOnExit", p.minimizeOnExit},
        {"hidden", p.hidden},
        {"developerMode", p.developerMode},
        {"restoreStrategy", value(p.restoreStrategy)},
        {"showTrayTitle", p.showTrayTitle},
    };
}

std::string toString(const AppSettingProps &p)
{
    return RecordText::Builder("AppSettingProps")
        .field("locale", p.locale)
        .field("dashboardWidgets", p.dashboardWidgets)
        .field("onlyStatisticsProxy", p.onlyStatisticsProxy)
        .field("autoLaunch", p.autoLaunch)
        .field("silentLaunch", p.silentLaunch)
        .field("autoRun", p.autoRun)
        .field("openLogs", p.openLogs)
        .field("closeConnections", p.closeConnections)
        .field("testUrl", p.testUrl)
        .field("isAnimateToPage", p.isAnimateToPage)
        .field("showLabel", p.showLabel)
        .field("crashlytics", p.crashlytics)
        .field("minimizeOnExit", p.minimizeOnExit)
        .field("hidden", p.hidden)
        .field("developerMode", p.developerMode)
        .field("restoreStrategy", p.restoreStrategy)
        .field("showTrayTitle", p.showTrayTitle)
        .str();
}

// Covers the same fields as the defaulted operator==, so equal records hash alike. Being noexcept,
// it would end the program if hashing a field threw.
std::size_t std::hash<AppSettingProps>::operator()(const AppSettingProps &p) const noexcept
{
    return RecordHash::of(p.locale, p.dashboardWidgets, p.onlyStatisticsProxy, p.autoLaunch, p.silentLaunch,
                          p.autoRun, p.openLogs, p.closeConnections, p.testUrl, p.isAnimateToPage, p.showLabel,
                          p.crashlytics, p.minimizeOnExit, p.hidden, p.developerMode, p.restoreStrategy,
                          p.showTrayTitle);
}
