/*
 * Reads typed optional values out of JSON objects and turns them back into JSON. The keyed readers
 * share find(), so an absent key and a null are the same to them; the strict ones throw on a wrong
 * type, the lenient ones give an empty value. The plan record at the end is driven by a table:
 * reading and writing both walk the table and a tuple of member references in step, so the two
 * must keep the same order.
 */
#include "cloud_record.h"

#include <cerrno>
#include <cstdlib>

#include "cloud/cloud_errors.h"
#include "common/string_extension.h"

namespace CloudRecord {

namespace {

using StringExtension::trimAsciiWhitespace;

[[noreturn]] void wrongKind(const char *key, const char *kind)
{
    throw CloudParseError(std::string("cloud record: ") + key + " is not " + kind);
}

} // namespace

void throwNotList(const char *key)
{
    wrongKind(key, "a list");
}

const Json &object(const Json &json, const char *record)
{
    if (!json.is_object())
        throw CloudParseError(std::string("cloud record: ") + record + " is not an object");
    return json;
}

const Json &objectOrEmpty(const Json &json)
{
    // Static, because the function returns a reference; a local object would be gone when the
    // caller used it. When json is an object the result refers to the argument itself, so it lives
    // only as long as that.
    static const Json empty = Json::object();
    return json.is_object() ? json : empty;
}

const Json *find(const Json &o, const char *key)
{
    const auto it = o.find(key);
    // The pointer leads into o, so it must not outlive o or a change to it.
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

Text text(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, "a text");
    return v->get<std::string>();
}

std::string requiredText(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    // find() gives null for absent and null alike, so both throw here, where text() would return
    // empty.
    if (!v || !v->is_string())
        wrongKind(key, "a text");
    return v->get<std::string>();
}

Num number(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "a number");
    return *v;
}

std::optional<long long> integer(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    if (!v)
        return std::nullopt;
    // Tests the stored JSON type, not the value: 5 passes, 5.0 is a real and throws.
    if (!v->is_number_integer())
        wrongKind(key, "an integer");
    return v->get<long long>();
}

std::optional<bool> flag(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        wrongKind(key, "a flag");
    return v->get<bool>();
}

Value value(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    return v ? Value(*v) : std::nullopt;
}

Text asText(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    if (!v)
        return std::nullopt;
    return cloudTextForm(*v);
}

// Examples: " 12 " gives the integer 12, "1.50" the real 1.5, "1e3" the real 1000.0, and "12a"
// nothing.
Num _asNum(const Json &value)
{
    if (value.is_number())
        return value;
    if (!value.is_string())
        return std::nullopt;
    const std::string text = trimAsciiWhitespace(value.get<std::string>());
    // Needed because strtoll consumes nothing of an empty text yet leaves end at the terminator,
    // which would pass the checks below as 0.
    if (text.empty())
        return std::nullopt;
    // An integer text gives an integer; a fraction or an exponent gives a real.
    if (text.find_first_of(".eE") == std::string::npos) {
        errno = 0;
        char *end = nullptr;
        const long long whole = std::strtoll(text.c_str(), &end, 10);
        // Trailing characters or an overflow don't fail yet but fall through to the real
        // conversion: "99999999999999999999" sets errno and ends up as a real of about 1e20.
        if (end && *end == '\0' && errno == 0)
            return Json(whole);
    }
    errno = 0;
    char *end = nullptr;
    const double real = std::strtod(text.c_str(), &end);
    // strtod also takes hexadecimal, "inf" and "nan" forms; the letter test refuses them. "1e999"
    // is refused through errno.
    if (end && *end == '\0' && errno == 0 && text.find_first_of("xXnN") == std::string::npos)
        return Json(real);
    return std::nullopt;
}

Num lenientNumber(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    return v ? _asNum(*v) : std::nullopt;
}

std::vector<Json> numberList(const Json &o, const char *key)
{
    const Json *v = find(o, key);
    if (!v)
        return {};
    if (!v->is_array())
        wrongKind(key, "a number list");
    std::vector<Json> items;
    for (const auto &element : *v) {
        // One element of another type, a null included, rejects the whole list rather than being
        // skipped.
        if (!element.is_number())
            wrongKind(key, "a number list");
        items.push_back(element);
    }
    return items;
}

Json write(const Text &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Num and Value are the same type, so this overload writes both.
Json write(const Num &value)
{
    return value ? *value : Json(nullptr);
}

Json write(const std::optional<long long> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::optional<bool> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::vector<Json> &value)
{
    Json list = Json::array();
    for (const auto &item : value)
        list.push_back(item);
    return list;
}

double toDouble(const Num &value, double fallback)
{
    // The type check matters because a Value may be passed too, and that can hold a text or an
    // object.
    return value && value->is_number() ? value->get<double>() : fallback;
}

} // namespace CloudRecord

namespace {

enum class Kind { number, text, value, lenient, asText };

// kinds is indexed by the numeric value of PlanColumn, so its order must follow that enum:
// month_price is lenient at index 2 (goodsDetails), where "9.90" becomes 9.9, but strict at index
// 1 (goods), where the same text throws.
struct PlanKey
{
    const char *key;
    Kind kinds[5];
};

constexpr Kind N = Kind::number;
constexpr Kind T = Kind::text;
constexpr Kind V = Kind::value;
constexpr Kind L = Kind::lenient;
constexpr Kind A = Kind::asText;

// Columns: subscribe, goods, goodsDetails, order, orderDetails.
constexpr PlanKey kPlanKeys[] = {
    {"id", {N, N, L, N, N}},
    {"group_id", {N, N, L, N, N}},
    {"transfer_enable", {N, N, L, N, N}},
    {"name", {T, T, A, T, T}},
    {"speed_limit", {V, V, L, V, V}},
    {"show", {N, N, L, N, N}},
    {"sort", {N, N, L, N, N}},
    {"renew", {N, N, L, N, N}},
    {"content", {T, T, A, T, T}},
    {"month_price", {V, N, L, N, V}},
    {"quarter_price", {N, N, L, N, N}},
    {"half_year_price", {V, N, L, N, V}},
    {"year_price", {V, N, L, N, V}},
    {"two_year_price", {V, N, L, N, V}},
    {"three_year_price", {V, N, L, N, V}},
    {"onetime_price", {V, N, L, N, V}},
    {"reset_price", {V, N, L, N, V}},
    {"reset_traffic_method", {N, N, L, N, N}},
    {"capacity_limit", {V, N, V, V, V}},
    {"created_at", {N, N, L, N, N}},
    {"updated_at", {N, N, L, N, N}},
};

// Passes each result through write(), so that one return type serves every kind; null stands for
// an empty field and assign() turns it back into one.
Json readKind(const Json &o, const char *key, Kind kind)
{
    using namespace CloudRecord;
    switch (kind) {
    case Kind::number: return write(number(o, key));
    case Kind::text: return write(text(o, key));
    case Kind::value: return write(value(o, key));
    case Kind::lenient: return write(lenientNumber(o, key));
    case Kind::asText: return write(asText(o, key));
    }
    return nullptr;
}

// The order must match kPlanKeys. The numeric members share one type, so swapping two of them
// still compiles and stores values under the wrong key.
template<typename R>
auto fieldsOf(R &r)
{
    // In key order; name and content are the two texts.
    return std::tuple<CloudRecord::Num &, CloudRecord::Num &, CloudRecord::Num &, CloudRecord::Text &,
                      CloudRecord::Value &, CloudRecord::Num &, CloudRecord::Num &, CloudRecord::Num &,
                      CloudRecord::Text &, CloudRecord::Value &, CloudRecord::Value &, CloudRecord::Value &,
                      CloudRecord::Value &, CloudRecord::Value &, CloudRecord::Value &, CloudRecord::Value &,
                      CloudRecord::Value &, CloudRecord::Num &, CloudRecord::Value &, CloudRecord::Num &,
                      CloudRecord::Num &>(r.id, r.group_id, r.transfer_enable, r.name, r.speed_limit, r.show, r.sort,
                                          r.renew, r.content, r.month_price, r.quarter_price, r.half_year_price,
                                          r.year_price, r.two_year_price, r.three_year_price, r.onetime_price,
                                          r.reset_price, r.reset_traffic_method, r.capacity_limit, r.created_at,
                                          r.updated_at);
}

void assign(CloudRecord::Num &field, const Json &v)
{
    field = v.is_null() ? std::nullopt : CloudRecord::Num(v);
}

void assign(CloudRecord::Text &field, const Json &v)
{
    // get<std::string>() can't meet another type here, because the rows for name and content use
    // only the text and asText kinds, which yield a text or null.
    field = v.is_null() ? std::nullopt : CloudRecord::Text(v.get<std::string>());
}

} // namespace

template<PlanColumn Column>
CloudPlanRecord<Column> CloudPlanRecord<Column>::fromJson(const Json &json)
{
    CloudPlanRecord record;
    // The details' plan is read from anything; the others must be objects.
    if (Column == PlanColumn::goodsDetails && !json.is_object())
        return record;
    const Json &o = CloudRecord::object(json, "plan");
    const int column = static_cast<int>(Column);
    std::size_t index = 0;
    // The comma fold runs left to right, so index moves on by one after each field and picks that
    // field's row.
    std::apply([&](auto &...field) { ((assign(field, readKind(o, kPlanKeys[index].key, kPlanKeys[index].kinds[column])), ++index), ...); },
               fieldsOf(record));
    return record;
}

template<PlanColumn Column>
Json CloudPlanRecord<Column>::toJson() const
{
    Json o = Json::object();
    // fieldsOf() binds non-const references, which a const method can't give for its own members,
    // hence the copy.
    auto copy = *this;
    std::size_t index = 0;
    std::apply([&](auto &...field) { ((o[kPlanKeys[index].key] = CloudRecord::write(field), ++index), ...); },
               fieldsOf(copy));
    return o;
}

// The member templates are defined in this source file, so each column needs its instantiation
// here to link elsewhere. A new column also needs an entry in each row of kPlanKeys.
template struct CloudPlanRecord<PlanColumn::subscribe>;
template struct CloudPlanRecord<PlanColumn::goods>;
template struct CloudPlanRecord<PlanColumn::goodsDetails>;
template struct CloudPlanRecord<PlanColumn::order>;
template struct CloudPlanRecord<PlanColumn::orderDetails>;

// reset_price is a plan key but not a period, so it is not in the list.
const std::vector<std::string> &cloudBillingPeriods()
{
    static const std::vector<std::string> periods = {"month_price",    "quarter_price",    "half_year_price", "year_price",
                                                     "two_year_price", "three_year_price", "onetime_price"};
    return periods;
}
