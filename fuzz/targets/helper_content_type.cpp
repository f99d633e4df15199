// The helper's Content-Type rule for start bodies. Any header value gives an answer; the answer
// does not depend on letter case (media types, parameter names and tokens are case-insensitive,
// and case never changes where a quoted string ends); a parameter added after a JSON media type
// never makes it unreadable (the rule admits one empty parameter at the very end only, so not
// after a trailing ";").
#include "fuzz_check.h"
#include "hub/content_type.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string header = fuzzText(data, size);
    const bool json = hub::isJsonContentType(header);
    std::string upper = header;
    std::string lower = header;
    for (std::size_t i = 0; i < header.size(); ++i) {
        upper[i] = char(std::toupper(static_cast<unsigned char>(header[i])));
        lower[i] = char(std::tolower(static_cast<unsigned char>(header[i])));
    }
    FUZZ_CHECK(hub::isJsonContentType(upper) == json);
    FUZZ_CHECK(hub::isJsonContentType(lower) == json);
    const auto last = header.find_last_not_of(" \t");
    if (json && (last == std::string::npos || header[last] != ';'))
        FUZZ_CHECK(hub::isJsonContentType(header + "; charset=utf-8"));
    return 0;
}
