#pragma once

#include <optional>
#include <string_view>

namespace hub {

// Whether a start body with this Content-Type header is read as JSON: no header at all, or a
// well-formed media type whose type and subtype are application and json (any case), with any
// parameters. A suffix after the subtype ("+...") is not looked at.
bool isJsonContentType(std::optional<std::string_view> header);

} // namespace hub
