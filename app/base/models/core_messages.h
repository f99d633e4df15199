#pragma once

#include "enum/enums.h"
#include "models/clash_config.h"
#include "models/json_reader.h"
#include "models/result.h"
#include "models/subscription_info.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The records that travel over the core control channel. Their JSON forms are the exact wire
// forms. A JSON null in a `data` field stands for "nothing".

// One request to the core. Writer only.
struct Action
{
    ActionMethod method = ActionMethod::message;
    Json data{};
    std::string id;

    bool operator==(const Action &) const = default;
};

// One answer or event line from the core.
struct ActionResult
{
    ActionMethod method = ActionMethod::message;
    Json data{};
    std::optional<std::string> id{};
    ResultType code = ResultType::success;

    bool operator==(const ActionResult &) const = default;

    // Success carries `data`; an error carries the text form of `data` as its message.
    Result<Json> toResult() const &;
    // The same, moving `data` out (large configuration answers are not copied).
    Result<Json> toResult() &&;
};

// One event pushed by the core.
struct CoreEvent
{
    CoreEventType type = CoreEventType::log;
    Json data{};

    bool operator==(const CoreEvent &) const = default;
};

// Argument of "initClash". Writer only.
struct InitParams
{
    std::string homeDir;
    std::int64_t version = 0;

    bool operator==(const InitParams &) const = default;
};

// Argument of "setupConfig". Writer only.
struct SetupParams
{
    std::map<std::string, std::string> selectedMap{}; // group name -> proxy name
    std::string testUrl;

    bool operator==(const SetupParams &) const = default;
};

// Argument of "updateConfig": the kernel settings the running core can change. Writer only.
struct UpdateParams
{
    Tun tun{};
    std::int64_t mixedPort = 7890;
    bool allowLan = false;
    FindProcessMode findProcessMode = FindProcessMode::always;
    Mode mode = Mode::rule;
    LogLevel logLevel = LogLevel::error;
    bool ipv6 = false;
    bool tcpConcurrent = true;
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    bool unifiedDelay = true;

    bool operator==(const UpdateParams &) const = default;
};

// Argument of "changeProxy". Writer only.
struct ChangeProxyParams
{
    std::string groupName;
    std::string proxyName;

    bool operator==(const ChangeProxyParams &) const = default;
};

// One latency result. -1 means the test failed; no value means none was measured.
struct Delay
{
    std::string name;
    std::string url;
    std::optional<std::int64_t> value{};

    bool operator==(const Delay &) const = default;
};

// One external proxy or rule provider of the running core. The core reports the usage figures
// under capitalised keys; the writer emits SubscriptionInfo's own lower-case form, so the
// written object is for display and logs, not for reading back.
struct ExternalProvider
{
    std::string name;
    std::string type;
    std::optional<std::string> path{};
    std::int64_t count = 0;
    std::optional<SubscriptionInfo> subscriptionInfo{};
    std::string vehicleType;
    QDateTime updateAt{};

    bool operator==(const ExternalProvider &) const = default;

    // The key under which the provider's update is marked as running.
    std::string updatingKey() const { return "provider_" + name; }
};

// The core's groups-and-proxies answer. `proxies` holds each entry's JSON object as the core
// reports it; `all` keeps the core's order of names.
struct ProxiesData
{
    std::map<std::string, Json> proxies{};
    std::vector<std::string> all{};

    bool operator==(const ProxiesData &) const = default;
};

// Readers exist only for what the application receives.
template <>
ActionResult fromJson<ActionResult>(const Json &json);
template <>
CoreEvent fromJson<CoreEvent>(const Json &json);
template <>
Delay fromJson<Delay>(const Json &json);
template <>
ProxiesData fromJson<ProxiesData>(const Json &json);
template <>
ExternalProvider fromJson<ExternalProvider>(const Json &json);

Json toJson(const Action &action);
// Appends the wire line of a request (toJson(Action).dump(), byte for byte, without its line end)
// straight to `out`: a call then builds no JSON object and no text of its own. When the data
// cannot be written (a text that is not UTF-8) it throws and leaves `out` as it was.
void appendActionLine(std::string &out, ActionMethod method, const Json &data, std::string_view id);
Json toJson(const ActionResult &result);
Json toJson(const CoreEvent &event);
Json toJson(const InitParams &params);
Json toJson(const SetupParams &params);
Json toJson(const UpdateParams &params);
Json toJson(const ChangeProxyParams &params);
Json toJson(const Delay &delay);
Json toJson(const ProxiesData &data);
Json toJson(const ExternalProvider &provider);

std::string toString(const Action &action);
std::string toString(const ActionResult &result);
std::string toString(const CoreEvent &event);
std::string toString(const InitParams &params);
std::string toString(const SetupParams &params);
std::string toString(const UpdateParams &params);
std::string toString(const ChangeProxyParams &params);
std::string toString(const Delay &delay);
std::string toString(const ProxiesData &data);
std::string toString(const ExternalProvider &provider);

template <>
struct std::hash<Action> { std::size_t operator()(const Action &value) const; };
template <>
struct std::hash<ActionResult> { std::size_t operator()(const ActionResult &value) const; };
template <>
struct std::hash<CoreEvent> { std::size_t operator()(const CoreEvent &value) const; };
template <>
struct std::hash<InitParams> { std::size_t operator()(const InitParams &value) const; };
template <>
struct std::hash<SetupParams> { std::size_t operator()(const SetupParams &value) const; };
template <>
struct std::hash<UpdateParams> { std::size_t operator()(const UpdateParams &value) const; };
template <>
struct std::hash<ChangeProxyParams> { std::size_t operator()(const ChangeProxyParams &value) const; };
template <>
struct std::hash<Delay> { std::size_t operator()(const Delay &value) const; };
template <>
struct std::hash<ProxiesData> { std::size_t operator()(const ProxiesData &value) const; };
template <>
struct std::hash<ExternalProvider> { std::size_t operator()(const ExternalProvider &value) const; };
