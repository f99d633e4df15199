#pragma once

#include <string>
#include <vector>

// Address lists as the operator writes them (a DDNS domain's addresses): optional surrounding
// brackets, then pieces between the separators "," ";" "|" and the ideographic and full-width
// commas, or else between white space when there is no separator at all. Pieces trimmed, empty
// ones dropped; order and duplicates kept.
namespace AddressCandidates {

std::vector<std::string> split(const std::string &value);

} // namespace AddressCandidates
