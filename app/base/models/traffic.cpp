/*
 * Formats traffic amounts for display and converts them to and from JSON, restoring whole doubles
 * to integers on output.
 */
#include "models/traffic.h"

#include <cmath>

#include "common/num_ext.h"
#include "models/record_hash.h"
#include "models/record_text.h"

std::string Traffic::speedText() const
{
    // The two amounts are scaled separately, so their units may differ.
    return "↑ " + NumExt::traffic(up).show() + "/s   ↓ " + NumExt::traffic(down).show() + "/s";
}

template <>
Traffic fromJson<Traffic>(const Json &json)
{
    const Json &object = JsonRead::object(json, "Traffic");
    Traffic traffic;
    JsonRead::get(object, "up", traffic.up);
    JsonRead::get(object, "down", traffic.down);
    return traffic;
}

namespace {

// Whole amounts go back out as JSON integers, as the core sent them.
Json amount(double value)
{
    // 1536.0 becomes 1536, while 1.5 stays a double. The bound lies just under 2^53, which keeps
    // the cast exact and also excludes infinity, and NaN fails the first comparison.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
        return static_cast<std::int64_t>(value);
    return value;
}

} // namespace

Json toJson(const Traffic &traffic)
{
    return {{"up", amount(traffic.up)}, {"down", amount(traffic.down)}};
}

std::string toString(const Traffic &traffic)
{
    return RecordText::Builder("Traffic").field("up", traffic.up).field("down", traffic.down).str();
}

std::size_t std::hash<Traffic>::operator()(const Traffic &t) const noexcept
{
    return RecordHash::of(t.up, t.down);
}
