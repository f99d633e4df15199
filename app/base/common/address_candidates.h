#pragma once

#include <string>
#include <string_view>
#include <vector>

// Address lists as the operator writes them (a DDNS domain's addresses): optional surrounding
// brackets, then pieces between the separators "," ";" "|" and the ideographic and full-width
// commas, or else between white space when there is no separator at all. Pieces trimmed, empty
// ones dropped; order and duplicates kept.
namespace AddressCandidates {

std::vector<std::string> split(const std::string &value);

// The width in bytes of the separator that starts at byte `i` of `text`, 0 when none does: for
// code that rewrites the pieces of such a list in place, keeping its separators.
std::size_t separatorAt(std::string_view text, std::size_t i);

} // namespace AddressCandidates
