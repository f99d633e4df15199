#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "models/json_writer.h"

namespace state {

// Text form of a family argument: the member's key within its family and the part of its debug
// name in parentheses. Texts and numbers as they are; enumerations and records through their JSON
// form; an absent optional as "null".
template<typename A>
std::string argText(const A &arg)
{
    if constexpr (std::is_same_v<A, std::string>) {
        return arg;
    } else if constexpr (std::is_same_v<A, bool>) {
        return arg ? "true" : "false";
    } else if constexpr (std::is_integral_v<A>) {
        return std::to_string(arg);
    } else if constexpr (requires { typename A::value_type; arg.has_value(); *arg; }) {
        return arg ? argText(*arg) : std::string("null");
    } else {
        const Json json = JsonWrite::value(arg);
        return json.is_string() ? json.template get<std::string>() : json.dump();
    }
}

// Key of a family member: like the text, but an absent optional never collides with a text.
template<typename A>
std::string argKey(const A &arg)
{
    if constexpr (requires { typename A::value_type; arg.has_value(); *arg; } && !std::is_same_v<A, std::string>) {
        return arg ? "=" + argKey(*arg) : std::string("\x01");
    } else {
        return argText(arg);
    }
}

} // namespace state
