#pragma once

#include <string>
#include <string_view>

// Debug lines may quote addresses and paths that carry secrets: a subscription token in the query
// string, credentials in the user-info. This keeps scheme, host and path of every address in the
// text and drops user-info, query and fragment.
namespace LogRedaction {
std::string redactAddresses(std::string_view text);
}
