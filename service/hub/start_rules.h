#pragma once

#include <string>
#include <string_view>

// What "start" accepts besides the digest, and the texts of its refusals. No refusal names the
// digest of the file that was asked for: the helper would otherwise tell any caller the digest of
// files it alone can read.
namespace hub {

// A control port in plain decimal: 1 to 65535, digits only, no sign and no leading zero.
bool isPortArgument(std::string_view arg);

std::string badArgumentText();
std::string notRegularFileText();
std::string outsideFolderText(const std::string &folder);
// The digest refusal, with the computed digest always left empty.
std::string digestMismatchText(std::string_view expected);

} // namespace hub
