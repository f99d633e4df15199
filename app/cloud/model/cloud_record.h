#pragma once

#include <optional>
#include <string>
#include <vector>

#include "models/json_reader.h"

// The value kinds of the cloud API's records. Strict kinds throw CloudParseError (naming the key,
// never the value) when they meet a JSON value of another type; lenient kinds never throw. Numbers
// keep their JSON form, so an integer stays an integer and a real a real when written back.
namespace CloudRecord {

using Text = std::optional<std::string>;
// A JSON number as read (integer or real).
using Num = std::optional<Json>;
// Any JSON value as read.
using Value = std::optional<Json>;

// The value must be an object.
const Json &object(const Json &json, const char *record);
// The value, or an empty object when it is not one (lenient records).
const Json &objectOrEmpty(const Json &json);
// Present and not null.
const Json *find(const Json &o, const char *key);

Text text(const Json &o, const char *key);
std::string requiredText(const Json &o, const char *key);
Num number(const Json &o, const char *key);
std::optional<long long> integer(const Json &o, const char *key);
std::optional<bool> flag(const Json &o, const char *key);
Value value(const Json &o, const char *key);
// Strings unchanged; numbers as their shortest decimal text ("1.0" for a whole real); true/false.
Text asText(const Json &o, const char *key);
Num lenientNumber(const Json &o, const char *key);
// Absent or null: an empty list.
std::vector<Json> numberList(const Json &o, const char *key);
// The lenient number conversion: numbers unchanged, a trimmed string parsed (an integer text
// gives an integer), anything else empty.
Num _asNum(const Json &value);

Json write(const Text &value);
Json write(const Num &value);
Json write(const std::optional<long long> &value);
Json write(const std::optional<bool> &value);
Json write(const std::vector<Json> &value);

[[noreturn]] void throwNotList(const char *key);

// Reads a list of nested records: the value must be an array of objects.
template<typename R, typename Reader>
std::vector<R> strictList(const Json &value, const char *key, Reader reader)
{
    if (!value.is_array())
        throwNotList(key);
    std::vector<R> items;
    items.reserve(value.size());
    for (const auto &element : value)
        items.push_back(reader(object(element, key)));
    return items;
}

// A number's value as a double (0 when empty or not a number), for display arithmetic.
double toDouble(const Num &value, double fallback = 0.0);

// A required text is written as it is.
inline Json write(const std::string &value)
{
    return Json(value);
}

// A nested record, when present and not null.
template<typename R>
std::optional<R> nested(const Json &o, const char *key)
{
    if (const Json *v = find(o, key))
        return R::fromJson(*v);
    return std::nullopt;
}

// A list of nested records (an array of objects), when present and not null.
template<typename R>
std::optional<std::vector<R>> nestedList(const Json &o, const char *key)
{
    if (const Json *v = find(o, key))
        return strictList<R>(*v, key, &R::fromJson);
    return std::nullopt;
}

// A record's keys are listed once, in a function fields(record, io) that calls
// io(key, member, reader) for each key in the order of the wire format; the same list reads the
// record (FieldReader) and writes it back (FieldWriter). Absent nested records are left out of
// what is written; every other key is written, null when empty.
class FieldReader
{
public:
    explicit FieldReader(const Json &o) : m_o(o) {}

    template<typename T, typename Read>
    void operator()(const char *key, T &field, Read read) const
    {
        field = read(m_o, key);
    }

private:
    const Json &m_o;
};

class FieldWriter
{
public:
    explicit FieldWriter(Json &o) : m_o(o) {}

    template<typename T, typename Read>
    void operator()(const char *key, const T &field, Read) const
    {
        m_o[key] = write(field);
    }
    template<typename R, typename Read>
    void operator()(const char *key, const std::optional<R> &field, Read) const
        requires requires(const R &r) { r.toJson(); }
    {
        if (field)
            m_o[key] = field->toJson();
    }
    template<typename R, typename Read>
    void operator()(const char *key, const std::optional<std::vector<R>> &field, Read) const
    {
        if (!field)
            return;
        Json list = Json::array();
        for (const auto &item : *field)
            list.push_back(item.toJson());
        m_o[key] = std::move(list);
    }

private:
    Json &m_o;
};

template<typename R, typename Fields>
R readFields(const Json &o, Fields fields)
{
    R record;
    fields(record, FieldReader(o));
    return record;
}

template<typename R, typename Fields>
Json writeFields(const R &record, Fields fields)
{
    Json o = Json::object();
    fields(record, FieldWriter(o));
    return o;
}

} // namespace CloudRecord

// The 21 plan keys that five records share. Which kind each key has depends on the record
// (the column); the storage is the same.
enum class PlanColumn {
    subscribe,    // the plan of the subscription (prices mostly plain values)
    goods,        // one entry of the plan list (every number strict)
    goodsDetails, // one plan's details (lenient numbers)
    order,        // the plan of an order list entry
    orderDetails, // the plan of one order
};

template<PlanColumn Column>
struct CloudPlanRecord
{
    CloudRecord::Num id;
    CloudRecord::Num group_id;
    CloudRecord::Num transfer_enable;
    CloudRecord::Text name;
    CloudRecord::Value speed_limit;
    CloudRecord::Num show;
    CloudRecord::Num sort;
    CloudRecord::Num renew;
    CloudRecord::Text content;
    CloudRecord::Value month_price;
    CloudRecord::Value quarter_price;
    CloudRecord::Value half_year_price;
    CloudRecord::Value year_price;
    CloudRecord::Value two_year_price;
    CloudRecord::Value three_year_price;
    CloudRecord::Value onetime_price;
    CloudRecord::Value reset_price;
    CloudRecord::Num reset_traffic_method;
    CloudRecord::Value capacity_limit;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;

    bool operator==(const CloudPlanRecord &) const = default;

    static CloudPlanRecord fromJson(const Json &json);
    Json toJson() const;
};

// The seven billing-period names (also the price keys).
const std::vector<std::string> &cloudBillingPeriods();
