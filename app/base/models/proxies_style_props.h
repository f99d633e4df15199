/*
 * Holds the display choices of the proxies screen as plain enum values with defaults, and declares
 * their JSON, text and hash forms.
 */
#pragma once

#include "enum/enums.h"
#include "models/json_reader.h"

// Presentation of the proxies screen.
struct ProxiesStyleProps
{
    ProxiesType type = ProxiesType::tab;
    ProxiesSortType sortType = ProxiesSortType::none;
    ProxiesLayout layout = ProxiesLayout::standard;
    ProxiesIconStyle iconStyle = ProxiesIconStyle::standard;
    ProxyCardType cardType = ProxyCardType::expand;

    // Compares all five fields; a field added here also belongs in the JSON, text and hash
    // functions.
    bool operator==(const ProxiesStyleProps &) const = default;
};

Json toJson(const ProxiesStyleProps &props);
std::string toString(const ProxiesStyleProps &props);

template <>
struct std::hash<ProxiesStyleProps>
{
    std::size_t operator()(const ProxiesStyleProps &props) const noexcept;
};
