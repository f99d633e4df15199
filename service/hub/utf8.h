#pragma once

#include <cstddef>
#include <string_view>

namespace hub {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The length of the longest prefix of `text` that does not end inside a multi-byte sequence.
std::size_t completeUtf8Prefix(std::string_view text);

} // namespace hub
