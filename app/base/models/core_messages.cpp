/*
 * Holds the JSON, text and hash forms of the records exchanged with the core. A request is written
 * either as a JSON object by toJson(Action) or straight into a buffer by appendActionLine, and the
 * two must stay in step. An incoming answer is read into an ActionResult, whose toResult then
 * splits it into success data or an error text; an event is read into a CoreEvent. The remaining
 * readers and writers handle the payloads and arguments that such messages carry.
 */
#include "models/core_messages.h"

#include "models/date_time_json.h"
#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

// For results that are still needed afterwards: the data is copied. Every code other than success
// takes the error path.
Result<Json> ActionResult::toResult() const &
{
    if (code == ResultType::success)
        return Result<Json>::success(data);
    return Result<Json>::error(RecordText::of(data));
}

// Chosen for temporaries and for std::move(result).toResult(). After a success the record's data
// is moved-from and must not be relied on; the error path only reads it.
Result<Json> ActionResult::toResult() &&
{
    if (code == ResultType::success)
        return Result<Json>::success(std::move(data));
    return Result<Json>::error(RecordText::of(data));
}

// ---- readers --------------------------------------------------------------------------------

template <>
ActionResult fromJson<ActionResult>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "ActionResult");
    ActionResult r;
    // Only the method is mandatory. The record starts with code success and no id, so whatever the
    // reads below leave untouched keeps that meaning.
    require(o, "method", r.method);
    get(o, "data", r.data);
    get(o, "id", r.id);
    get(o, "code", r.code);
    return r;
}

template <>
CoreEvent fromJson<CoreEvent>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "CoreEvent");
    CoreEvent e;
    // An event without a type cannot be dispatched, so the type is required while the payload is
    // optional.
    require(o, "type", e.type);
    get(o, "data", e.data);
    return e;
}

template <>
Delay fromJson<Delay>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "Delay");
    Delay d;
    // Name and URL together identify a measurement, so both must be there; the value may be
    // missing, which differs from a failed test.
    require(o, "name", d.name);
    require(o, "url", d.url);
    get(o, "value", d.value);
    return d;
}

template <>
ProxiesData fromJson<ProxiesData>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "ProxiesData");
    ProxiesData p;
    // Both halves are required: the map gives the entries by name but sorts them by key, so the
    // core's order survives only in the list.
    require(o, "proxies", p.proxies);
    require(o, "all", p.all);
    return p;
}

template <>
ExternalProvider fromJson<ExternalProvider>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "ExternalProvider");
    ExternalProvider p;
    require(o, "name", p.name);
    require(o, "type", p.type);
    get(o, "path", p.path);
    require(o, "count", p.count);
    // Absent or null usage figures leave the field empty. A present value must be an object, and
    // it goes through the reader for the core's own key spelling instead of the general
    // SubscriptionInfo reader.
    if (const Json *info = find(o, "subscription-info"))
        p.subscriptionInfo = subscriptionInfoFormCore(object(*info, "subscription-info"));
    require(o, "vehicle-type", p.vehicleType);
    // The time is required and must parse as ISO-8601; it is stored in local time.
    p.updateAt = DateTimeJson::require(o, "update-at");
    return p;
}

// ---- writers --------------------------------------------------------------------------------

Json toJson(const Action &a)
{
    // appendActionLine spells out these keys in this order by hand, so a key added, renamed or
    // moved here has to change there as well.
    Json o = Json::object();
    o["method"] = enumToJson(a.method);
    o["data"] = a.data;
    o["id"] = a.id;
    return o;
}

namespace {
// A text made only of characters JSON writes as they are, so it needs no escaping pass.
bool plainJsonText(std::string_view text)
{
    // Rejects control characters, the quote, the backslash and every byte from 0x80 up. The cast
    // makes the range test work on 0 to 255 whether or not char is signed. An empty text counts as
    // plain.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

void appendJsonText(std::string &out, std::string_view text)
{
    // Plain text is copied between two quotes. Anything else goes through dump, which escapes it
    // and checks that it is UTF-8: a"b comes out as "a\"b", while a stray byte 0xFF throws.
    if (plainJsonText(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += Json(text).dump();
    }
}
} // namespace

void appendActionLine(std::string &out, ActionMethod method, const Json &data, std::string_view id)
{
    // Remembers where this request starts, since the buffer may already hold earlier text that a
    // failure must not touch.
    const std::size_t mark = out.size();
    try {
        out += "{\"method\":";
        appendJsonText(out, enumText(method));
        out += ",\"data\":";
        // Writes the same four characters dump would give, without building a temporary string for
        // requests that carry no data.
        if (data.is_null())
            out += "null";
        else
            out += data.dump();
        // The id comes last and closes the object. For null data and the id "7" the line ends in
        // ,"data":null,"id":"7"} with no line break, which is left to the caller.
        out += ",\"id\":";
        appendJsonText(out, id);
        out += '}';
    } catch (...) {
        // Cuts off the partial request, so the buffer never keeps half a line. Shrinking a string
        // does not fail, and the original exception then reaches the caller.
        out.resize(mark);
        throw;
    }
}

Json toJson(const ActionResult &r)
{
    using JsonWrite::value;
    // Unlike in a request, the id is optional here, and a missing one is written as null.
    Json o = Json::object();
    o["method"] = value(r.method);
    o["data"] = r.data;
    o["id"] = value(r.id);
    o["code"] = value(r.code);
    return o;
}

Json toJson(const CoreEvent &e)
{
    Json o = Json::object();
    o["type"] = enumToJson(e.type);
    o["data"] = e.data;
    return o;
}

// The wire keys are hyphenated and differ from the field names: homeDir travels as "home-dir". The
// same holds for the other parameter records below.
Json toJson(const InitParams &p)
{
    Json o = Json::object();
    o["home-dir"] = p.homeDir;
    o["version"] = p.version;
    return o;
}

Json toJson(const SetupParams &p)
{
    Json o = Json::object();
    o["selected-map"] = JsonWrite::value(p.selectedMap);
    o["test-url"] = p.testUrl;
    return o;
}

Json toJson(const UpdateParams &p)
{
    using JsonWrite::value;
    // Every setting is written on each call, including those still at their defaults, so the
    // caller has to fill the whole record and not just the setting that changed.
    Json o = Json::object();
    o["tun"] = toJson(p.tun);
    o["mixed-port"] = p.mixedPort;
    o["allow-lan"] = p.allowLan;
    o["find-process-mode"] = value(p.findProcessMode);
    o["mode"] = value(p.mode);
    o["log-level"] = value(p.logLevel);
    o["ipv6"] = p.ipv6;
    o["tcp-concurrent"] = p.tcpConcurrent;
    o["external-controller"] = value(p.externalController);
    o["unified-delay"] = p.unifiedDelay;
    return o;
}

Json toJson(const ChangeProxyParams &p)
{
    Json o = Json::object();
    o["group-name"] = p.groupName;
    o["proxy-name"] = p.proxyName;
    return o;
}

Json toJson(const Delay &d)
{
    Json o = Json::object();
    o["name"] = d.name;
    o["url"] = d.url;
    // A missing measurement becomes null, while a failed one stays the number -1, so the reader
    // can tell them apart.
    o["value"] = JsonWrite::value(d.value);
    return o;
}

Json toJson(const ProxiesData &p)
{
    Json o = Json::object();
    o["proxies"] = JsonWrite::value(p.proxies);
    o["all"] = JsonWrite::value(p.all);
    return o;
}

Json toJson(const ExternalProvider &p)
{
    using JsonWrite::value;
    Json o = Json::object();
    o["name"] = p.name;
    o["type"] = p.type;
    o["path"] = value(p.path);
    o["count"] = p.count;
    o["subscription-info"] = value(p.subscriptionInfo);
    o["vehicle-type"] = p.vehicleType;
    // Written as local time with milliseconds, the form the reader parses.
    o["update-at"] = DateTimeJson::write(p.updateAt);
    return o;
}

// ---- text forms -----------------------------------------------------------------------------

std::string toString(const Action &a)
{
    return RecordText::Builder("Action").field("method", a.method).field("data", a.data).field("id", a.id).str();
}

std::string toString(const ActionResult &r)
{
    return RecordText::Builder("ActionResult")
        .field("method", r.method)
        .field("data", r.data)
        .field("id", r.id)
        .field("code", r.code)
        .str();
}

std::string toString(const CoreEvent &e)
{
    return RecordText::Builder("CoreEvent").field("type", e.type).field("data", e.data).str();
}

// The text forms label values with the C++ field names, homeDir here, and not with the wire keys,
// so they are not input for the readers.
std::string toString(const InitParams &p)
{
    return RecordText::Builder("InitParams").field("homeDir", p.homeDir).field("version", p.version).str();
}

std::string toString(const SetupParams &p)
{
    return RecordText::Builder("SetupParams").field("selectedMap", p.selectedMap).field("testUrl", p.testUrl).str();
}

std::string toString(const UpdateParams &p)
{
    return RecordText::Builder("UpdateParams")
        .field("tun", p.tun)
        .field("mixedPort", p.mixedPort)
        .field("allowLan", p.allowLan)
        .field("findProcessMode", p.findProcessMode)
        .field("mode", p.mode)
        .field("logLevel", p.logLevel)
        .field("ipv6", p.ipv6)
        .field("tcpConcurrent", p.tcpConcurrent)
        .field("externalController", p.externalController)
        .field("unifiedDelay", p.unifiedDelay)
        .str();
}

std::string toString(const ChangeProxyParams &p)
{
    return RecordText::Builder("ChangeProxyParams").field("groupName", p.groupName).field("proxyName", p.proxyName).str();
}

std::string toString(const Delay &d)
{
    return RecordText::Builder("Delay").field("name", d.name).field("url", d.url).field("value", d.value).str();
}

std::string toString(const ProxiesData &p)
{
    return RecordText::Builder("ProxiesData").field("proxies", p.proxies).field("all", p.all).str();
}

// Usage figures and time are printed through their own text forms, independent of what toJson
// writes.
std::string toString(const ExternalProvider &p)
{
    return RecordText::Builder("ExternalProvider")
        .field("name", p.name)
        .field("type", p.type)
        .field("path", p.path)
        .field("count", p.count)
        .field("subscriptionInfo", p.subscriptionInfo)
        .field("vehicleType", p.vehicleType)
        .field("updateAt", p.updateAt)
        .str();
}

// ---- hashes ---------------------------------------------------------------------------------

std::size_t std::hash<Action>::operator()(const Action &a) const
{
    // Each hash takes the same fields its record's defaulted operator== compares, so equal records
    // get equal hashes. A field left out would only cause more collisions, but one that equality
    // ignores would break lookups.
    return RecordHash::of(a.method, a.data, a.id);
}

std::size_t std::hash<ActionResult>::operator()(const ActionResult &r) const
{
    return RecordHash::of(r.method, r.data, r.id, r.code);
}

std::size_t std::hash<CoreEvent>::operator()(const CoreEvent &e) const
{
    return RecordHash::of(e.type, e.data);
}

std::size_t std::hash<InitParams>::operator()(const InitParams &p) const
{
    return RecordHash::of(p.homeDir, p.version);
}

std::size_t std::hash<SetupParams>::operator()(const SetupParams &p) const
{
    return RecordHash::of(p.selectedMap, p.testUrl);
}

std::size_t std::hash<UpdateParams>::operator()(const UpdateParams &p) const
{
    // All ten settings take part, so two parameter sets that differ in a single switch normally
    // hash differently.
    return RecordHash::of(p.tun, p.mixedPort, p.allowLan, p.findProcessMode, p.mode, p.logLevel, p.ipv6,
                          p.tcpConcurrent, p.externalController, p.unifiedDelay);
}

std::size_t std::hash<ChangeProxyParams>::operator()(const ChangeProxyParams &p) const
{
    return RecordHash::of(p.groupName, p.proxyName);
}

std::size_t std::hash<Delay>::operator()(const Delay &d) const
{
    return RecordHash::of(d.name, d.url, d.value);
}

std::size_t std::hash<ProxiesData>::operator()(const ProxiesData &p) const
{
    return RecordHash::of(p.proxies, p.all);
}

std::size_t std::hash<ExternalProvider>::operator()(const ExternalProvider &p) const
{
    // The key from updatingKey is derived from the name and therefore not hashed separately.
    return RecordHash::of(p.name, p.type, p.path, p.count, p.subscriptionInfo, p.vehicleType, p.updateAt);
}
