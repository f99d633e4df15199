#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cloud/model/cloud_record.h"

// The answer envelope the cloud API's calls share: "status", "message", "data" and "error", read
// in that order and written back in it. `Name` names the record in parse errors; `Fields` says how
// the envelope reads "status" and "message" (and whether a value that is not an object fails);
// `Body` how it reads and writes "data".
//
//   using CloudSubscribeModel = CloudEnvelope<"CloudSubscribeModel", CloudEnvelopeBody::Record<Data>>;

// A record name as a template argument.
template<std::size_t N>
struct CloudRecordName
{
    constexpr CloudRecordName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

namespace CloudEnvelopeFields {

// An object is required; "status" and "message" are texts when present.
struct Strict
{
    using Text = CloudRecord::Text;
    static const Json &object(const Json &json, const char *name) { return CloudRecord::object(json, name); }
    static Text text(const Json &o, const char *key) { return CloudRecord::text(o, key); }
    static Json write(const Text &value) { return CloudRecord::write(value); }
};

// Never fails: anything but an object reads as an empty one; numbers and flags become texts.
struct Lenient
{
    using Text = CloudRecord::Text;
    static const Json &object(const Json &json, const char *) { return CloudRecord::objectOrEmpty(json); }
    static Text text(const Json &o, const char *key) { return CloudRecord::asText(o, key); }
    static Json write(const Text &value) { return CloudRecord::write(value); }
};

// An object is required and "status" and "message" must be texts.
struct Required
{
    using Text = std::string;
    static const Json &object(const Json &json, const char *name) { return CloudRecord::object(json, name); }
    static Text text(const Json &o, const char *key) { return CloudRecord::requiredText(o, key); }
    static Json write(const Text &value) { return Json(value); }
};

} // namespace CloudEnvelopeFields

namespace CloudEnvelopeBody {

// One record; absent (not written) when the answer has none.
template<typename R>
struct Record
{
    using Stored = std::optional<R>;
    static Stored read(const Json &o)
    {
        if (const Json *data = CloudRecord::find(o, "data"))
            return R::fromJson(*data);
        return std::nullopt;
    }
    static void write(Json &o, const Stored &data)
    {
        if (data)
            o["data"] = data->toJson();
    }
};

// A list of records (each must be an object); absent (not empty) when the answer has none.
template<typename R>
struct RecordList
{
    using Stored = std::optional<std::vector<R>>;
    static Stored read(const Json &o)
    {
        if (const Json *data = CloudRecord::find(o, "data"))
            return CloudRecord::strictList<R>(*data, "data", &R::fromJson);
        return std::nullopt;
    }
    static void write(Json &o, const Stored &data)
    {
        if (!data)
            return;
        Json list = Json::array();
        for (const auto &item : *data)
            list.push_back(item.toJson());
        o["data"] = std::move(list);
    }
};

// A text; written as null when absent.
struct Text
{
    using Stored = CloudRecord::Text;
    static Stored read(const Json &o) { return CloudRecord::text(o, "data"); }
    static void write(Json &o, const Stored &data) { o["data"] = CloudRecord::write(data); }
};

// A flag; written as null when absent.
struct Flag
{
    using Stored = std::optional<bool>;
    static Stored read(const Json &o) { return CloudRecord::flag(o, "data"); }
    static void write(Json &o, const Stored &data) { o["data"] = CloudRecord::write(data); }
};

// A record only when "data" is an object (anything else reads as none); with `FirstOfList`, also
// from the first element of a list when that is an object.
template<typename R, bool FirstOfList = false>
struct LenientRecord
{
    using Stored = std::optional<R>;
    static Stored read(const Json &o)
    {
        const Json *data = CloudRecord::find(o, "data");
        if (!data)
            return std::nullopt;
        if (data->is_object())
            return R::fromJson(*data);
        if (FirstOfList && data->is_array() && !data->empty() && data->front().is_object())
            return R::fromJson(data->front());
        return std::nullopt;
    }
    static void write(Json &o, const Stored &data)
    {
        if (data)
            o["data"] = data->toJson();
    }
};

// The objects of a list (other elements, and a "data" that is not a list, are skipped).
template<typename R>
struct LenientList
{
    using Stored = std::vector<R>;
    static Stored read(const Json &o)
    {
        Stored items;
        if (const Json *data = CloudRecord::find(o, "data"); data && data->is_array()) {
            for (const auto &element : *data) {
                if (element.is_object())
                    items.push_back(R::fromJson(element));
            }
        }
        return items;
    }
    static void write(Json &o, const Stored &data)
    {
        Json list = Json::array();
        for (const auto &item : data)
            list.push_back(item.toJson());
        o["data"] = std::move(list);
    }
};

} // namespace CloudEnvelopeBody

template<CloudRecordName Name, typename Body, typename Fields = CloudEnvelopeFields::Strict>
struct CloudEnvelope
{
    typename Fields::Text status{};
    typename Fields::Text message{};
    typename Body::Stored data{};
    CloudRecord::Value error;

    bool operator==(const CloudEnvelope &) const = default;

    static CloudEnvelope fromJson(const Json &json)
    {
        const Json &o = Fields::object(json, Name.value);
        CloudEnvelope m;
        m.status = Fields::text(o, "status");
        m.message = Fields::text(o, "message");
        m.data = Body::read(o);
        m.error = CloudRecord::value(o, "error");
        return m;
    }

    Json toJson() const
    {
        Json o = Json::object();
        o["status"] = Fields::write(status);
        o["message"] = Fields::write(message);
        Body::write(o, data);
        o["error"] = CloudRecord::write(error);
        return o;
    }
};
