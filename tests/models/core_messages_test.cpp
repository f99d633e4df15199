/*
 * Fixes the JSON exchanged with the core: requests going out as Action lines and parameter
 * records, and answers coming back as ActionResult, CoreEvent, Delay, ProxiesData and
 * ExternalProvider. Readers are tried with complete, sparse and damaged input, using tryRead where
 * a table mixes successes and failures and fromJson where the value or the AppError itself
 * matters. Writers are compared as dumped text or key lists, so key names and order count. The
 * last test covers the text form, equality and hashing of the records.
 */
#include "models/core_messages.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

namespace {

TEST(CoreMessagesTest, ActionResultCodeAndMethodRules)
{
    struct Case {
        std::string json;
        std::optional<ResultType> code; // nullopt: the read fails
    };
    // A missing or null code means success, 0 is success and -1 is error. Other numbers, including
    // the fraction 0.5, and the text "0" fail the read instead of being mapped to one of the two.
    // An unknown or missing method fails as well.
    const std::vector<Case> cases{
        {R"({"method":"getProxies","data":{"a":1},"id":"getProxies#1"})", ResultType::success},
        {R"({"method":"getProxies","data":null,"id":null,"code":null})", ResultType::success},
        {R"({"method":"getConfig","data":"boom","id":"x","code":-1})", ResultType::error},
        {R"({"method":"getConfig","data":"x","id":"x","code":0})", ResultType::success},
        {R"({"method":"getConfig","data":"x","id":"x","code":2})", std::nullopt},
        {R"({"method":"getConfig","data":"x","id":"x","code":"0"})", std::nullopt},
        {R"({"method":"getConfig","data":"x","id":"x","code":0.5})", std::nullopt},
        {R"({"method":"noSuchMethod","data":"x","id":"x"})", std::nullopt},
        {R"({"data":"x","id":"x"})", std::nullopt},
        {R"({"method":"getConfig","id":7})", std::nullopt},
        {R"(["method"])", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto result = tryRead<ActionResult>(c.json);
        // Stopping here on a mismatch keeps the next check valid: if a result exists, c.code is
        // known to hold a value and can be dereferenced.
        ASSERT_EQ(result.has_value(), c.code.has_value()) << c.json;
        if (result) {
            EXPECT_EQ(result->code, *c.code) << c.json;
        }
    }

    const auto read = fromJson<ActionResult>(Json::parse(R"({"method":"getCurrentProfileName","data":[1,"a"],"id":"i"})"));
    EXPECT_EQ(read.method, ActionMethod::getCurrentProfileName);
    EXPECT_EQ(read.data, Json::parse(R"([1,"a"])"));
    EXPECT_EQ(read.id, "i");
    // The input had no code, yet the written form carries the default as an explicit 0.
    EXPECT_EQ(toJson(read).dump(), R"({"method":"getCurrentProfileName","data":[1,"a"],"id":"i","code":0})");
    EXPECT_EQ(fromJson<ActionResult>(toJson(read)), read);
}

TEST(CoreMessagesTest, RequestLineWrittenInPlaceMatchesTheRecordsWireForm)
{
    // The payloads cover what could make the two writers differ: null, quotes, backslash and
    // newline, non-ASCII text in data and id, mixed array elements, and an empty object with an
    // empty id.
    const struct
    {
        ActionMethod method;
        Json data;
        std::string id;
    } cases[] = {
        {ActionMethod::forceGc, nullptr, "forceGc#1734300000000000abcdefgh"},
        {ActionMethod::validateConfig, "/tmp/a \"b\"\\c\n\u00e9.yaml", "validateConfig#1x"},
        {ActionMethod::changeProxy, Json::parse(R"({"group-name":"G","proxy-name":"中"})"), "changeProxy#2"},
        {ActionMethod::asyncTestDelay, Json::array({1, 2.5, false, "x"}), "id with \"quote\" and \u00e9"},
        {ActionMethod::getMemory, Json::object(), ""},
    };
    for (const auto &c : cases) {
        // The text already in the buffer shows that appendActionLine adds to the end instead of
        // replacing the content.
        std::string out = "kept|";
        // The expected line comes from the ordinary record writer, so a change to the key order or
        // escaping of Action must be made in appendActionLine too.
        appendActionLine(out, c.method, c.data, c.id);
        EXPECT_EQ(out, "kept|" + toJson(Action{c.method, c.data, c.id}).dump()) << c.id;
    }
    // Data that cannot be written leaves the buffer as it was (lines before it stay whole).
    std::string out = "kept|";
    // The byte 0xFF cannot occur in valid UTF-8, so serialising the data throws. Whatever was
    // appended before that point, such as the method, must be taken back. The kind of exception is
    // left open.
    EXPECT_ANY_THROW(appendActionLine(out, ActionMethod::validateConfig, Json(std::string("bad \xff")), "v#1"));
    EXPECT_EQ(out, "kept|");
}

TEST(CoreMessagesTest, WritersEmitWireFormsInOrder)
{
    // The data here is a JSON string that happens to contain JSON text, so it goes out quoted and
    // escaped rather than as a nested object.
    Action action{ActionMethod::changeProxy, Json("{\"group-name\":\"G\"}"), "changeProxy#9"};
    EXPECT_EQ(toJson(action).dump(), R"({"method":"changeProxy","data":"{\"group-name\":\"G\"}","id":"changeProxy#9"})");
    EXPECT_EQ(toJson(Action{ActionMethod::getIsInit, nullptr, "g"}).dump(),
              R"({"method":"getIsInit","data":null,"id":"g"})");

    EXPECT_EQ(toJson(InitParams{"/home/u/.orvane", 3}).dump(), R"({"home-dir":"/home/u/.orvane","version":3})");
    // An empty map is written as {} and an empty URL as "", neither as null.
    EXPECT_EQ(toJson(SetupParams{{}, "https://t"}).dump(), R"({"selected-map":{},"test-url":"https://t"})");
    EXPECT_EQ(toJson(SetupParams{{{"G", "A"}}, ""}).dump(), R"({"selected-map":{"G":"A"},"test-url":""})");
    EXPECT_EQ(toJson(ChangeProxyParams{"GLOBAL", "DIRECT"}).dump(), R"({"group-name":"GLOBAL","proxy-name":"DIRECT"})");

    UpdateParams update;
    update.externalController = ExternalControllerStatus::open;
    // The tun settings are resolved for a route mode before they are put into the update; for
    // RouteMode::config the written auto-route has to be true.
    update.tun = Tun{}.getRealTun(RouteMode::config);
    const Json json = toJson(update);
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"tun", "mixed-port", "allow-lan", "find-process-mode", "mode",
                                                       "log-level", "ipv6", "tcp-concurrent", "external-controller",
                                                       "unified-delay"}));
    // The open status is sent as a host and port, not under its enum name.
    EXPECT_EQ(json["external-controller"], "127.0.0.1:9090");
    EXPECT_EQ(json["tun"]["auto-route"], true);
    EXPECT_EQ(json["log-level"], "error");
}

TEST(CoreMessagesTest, CoreEventAndDelayAndProxiesData)
{
    EXPECT_EQ(fromJson<CoreEvent>(Json::parse(R"({"type":"delay","data":{"name":"n"}})")).type, CoreEventType::delay);
    // Event names are matched with their case, so "Delay" is not taken for "delay".
    EXPECT_FALSE(tryRead<CoreEvent>(R"({"type":"Delay","data":1})"));
    EXPECT_FALSE(tryRead<CoreEvent>(R"({"data":1})"));
    const CoreEvent event{CoreEventType::crash, "gone"};
    EXPECT_EQ(fromJson<CoreEvent>(toJson(event)), event);

    struct DelayCase {
        // Two kinds of absence meet in this table. An empty outer optional means that the read
        // fails; a Delay whose own value is empty means that the read succeeds without a
        // measurement.
        std::string json;
        std::optional<Delay> delay;
    };
    // A missing or null value is accepted, 12.7 is cut to 12 and -1 is kept as it is. The text
    // "12" is refused, and so is an entry without a url or with a number as its name.
    const std::vector<DelayCase> delays{
        {R"({"name":"a","url":"u","value":12.7})", Delay{"a", "u", 12}},
        {R"({"name":"a","url":"u","value":-1})", Delay{"a", "u", -1}},
        {R"({"name":"a","url":"u"})", Delay{"a", "u", std::nullopt}},
        {R"({"name":"a","url":"u","value":null})", Delay{"a", "u", std::nullopt}},
        {R"({"name":"a","url":"u","value":"12"})", std::nullopt},
        {R"({"name":"a","value":1})", std::nullopt},
        {R"({"name":5,"url":"u"})", std::nullopt},
    };
    for (const auto &c : delays)
        EXPECT_EQ(tryRead<Delay>(c.json), c.delay) << c.json;
    EXPECT_EQ(toJson(Delay{"a", "u", std::nullopt}).dump(), R"({"name":"a","url":"u","value":null})");

    const auto proxies = tryRead<ProxiesData>(R"({"proxies":{"GLOBAL":{"type":"Selector"}},"all":["GLOBAL","DIRECT"]})");
    ASSERT_TRUE(proxies);
    EXPECT_EQ(proxies->all, (std::vector<std::string>{"GLOBAL", "DIRECT"}));
    // The proxy entries stay raw JSON, so their fields are looked up by key rather than through a
    // typed record.
    EXPECT_EQ(proxies->proxies.at("GLOBAL")["type"], "Selector");
    EXPECT_EQ(fromJson<ProxiesData>(toJson(*proxies)), *proxies);
    // A single non-text name fails the whole read, and proxies has to be an object: an empty array
    // is not taken for an empty map.
    EXPECT_FALSE(tryRead<ProxiesData>(R"({"proxies":{},"all":["GLOBAL",3]})"));
    EXPECT_FALSE(tryRead<ProxiesData>(R"({"proxies":[],"all":[]})"));
    EXPECT_FALSE(tryRead<ProxiesData>(R"({"all":[]})"));
}

TEST(CoreMessagesTest, ToResultCarriesDataOrItsTextAsMessage)
{
    const auto ok = ActionResult{ActionMethod::getConfig, Json::parse(R"({"mode":"rule"})"), "i", ResultType::success}
                        .toResult();
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.data, Json::parse(R"({"mode":"rule"})"));
    // On error the data is not passed on as data: its text becomes the message and the result's
    // data stays empty, so callers must check isSuccess() first.
    const auto failed = ActionResult{ActionMethod::getConfig, "yaml: line 3: bad", "i", ResultType::error}.toResult();
    EXPECT_FALSE(failed.isSuccess());
    EXPECT_EQ(failed.message, "yaml: line 3: bad");
    EXPECT_FALSE(failed.data);
}

TEST(CoreMessagesTest, ExternalProviderReading)
{
    const std::string full = R"({"name":"sub","type":"Proxy","path":"./providers/sub.yaml","count":12.9,)"
                             R"("subscription-info":{"Total":100},"vehicle-type":"HTTP",)"
                             R"("update-at":"2024-05-01T12:34:56.123456789+08:00","extra":true})";
    const auto provider = fromJson<ExternalProvider>(Json::parse(full));
    EXPECT_EQ(provider.count, 12);
    EXPECT_EQ(provider.path, "./providers/sub.yaml");
    // The counters that are absent from subscription-info become 0. Its key is read as "Total" but
    // written as "total", as the check on the written form shows.
    EXPECT_EQ(provider.subscriptionInfo, (SubscriptionInfo{0, 0, 100, 0}));
    // The offset is applied and the fraction cut to milliseconds: 12:34:56.123456789 at +08:00 is
    // 04:34:56.123 in UTC.
    EXPECT_EQ(provider.updateAt.toMSecsSinceEpoch(), QDateTime::fromString("2024-05-01T04:34:56.123Z", Qt::ISODateWithMs)
                                                         .toMSecsSinceEpoch());
    EXPECT_EQ(provider.updatingKey(), "provider_sub");

    const Json written = toJson(provider);
    // The unknown key "extra" is ignored on reading and does not reappear in the output.
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"name", "type", "path", "count", "subscription-info",
                                                          "vehicle-type", "update-at"}));
    EXPECT_EQ(written["subscription-info"]["total"], 100);

    auto withNulls = Json::parse(full);
    // Null is accepted for these two optional keys, while the table below shows that it fails for
    // count and name.
    withNulls["subscription-info"] = nullptr;
    withNulls["path"] = nullptr;
    const auto bare = fromJson<ExternalProvider>(withNulls);
    EXPECT_FALSE(bare.subscriptionInfo);
    EXPECT_FALSE(bare.path);

    // Damage inside an optional part still counts: a Total given as text fails the whole provider
    // instead of dropping its subscription info. A numeric update-at is refused too, as the time
    // must come as text.
    const std::vector<std::pair<std::string, Json>> damaged{
        {"count", "12"},           {"count", nullptr},          {"name", nullptr},
        {"update-at", "yesterday"}, {"update-at", 1714538096},   {"vehicle-type", 1},
        {"subscription-info", "x"}, {"subscription-info", Json::parse(R"({"Total":"100"})")},
        {"path", 3}};
    for (const auto &[key, value] : damaged) {
        // Starting from a fresh copy each time leaves exactly one broken key per case, so a
        // failure can be blamed on that key.
        Json broken = Json::parse(full);
        broken[key] = value;
        EXPECT_THROW(fromJson<ExternalProvider>(broken), AppError) << key << " = " << value.dump();
    }
}

TEST(CoreMessagesTest, TextFormHashAndEquality)
{
    EXPECT_EQ(toString(ChangeProxyParams{"G", "P"}), "ChangeProxyParams(groupName: G, proxyName: P)");
    EXPECT_EQ(toString(Delay{"a", "u", std::nullopt}), "Delay(name: a, url: u, value: null)");
    // Enum values appear with their type name in front, and text data appears without its JSON
    // quotes.
    EXPECT_EQ(toString(ActionResult{ActionMethod::getConfig, "bad", "id", ResultType::error}),
              "ActionResult(method: ActionMethod.getConfig, data: bad, id: id, code: ResultType.error)");

    const ActionResult a{ActionMethod::getProxies, Json::parse(R"({"x":[1,2]})"), "i", ResultType::success};
    ActionResult b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ActionResult>{}(a), std::hash<ActionResult>{}(b));
    // The change sits deep inside the copied data, so equality must compare the nested JSON. Since
    // b has its own copy, a keeps [1,2].
    b.data["x"].push_back(3);
    EXPECT_NE(a, b);

    // The core may write a whole number either way; equal values must hash alike.
    ActionResult intData{ActionMethod::getProxies, Json::parse(R"({"v":[1,-2]})"), std::nullopt, ResultType::success};
    ActionResult floatData{ActionMethod::getProxies, Json::parse(R"({"v":[1.0,-2.0]})"), std::nullopt, ResultType::success};
    ASSERT_EQ(intData, floatData);
    EXPECT_EQ(std::hash<ActionResult>{}(intData), std::hash<ActionResult>{}(floatData));
}

} // namespace
