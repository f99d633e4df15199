/*
 * Makes one pass over the text, going from one "://" to the next and copying whatever lies between
 * unchanged, so a text without that marker comes back as it was.
 */
#include "log_redaction.h"

#include <cctype>

namespace LogRedaction {

namespace {
bool endsAddress(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>';
}
} // namespace

std::string redactAddresses(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t marker = text.find("://", pos);
        if (marker == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        // Keep everything up to and including "://".
        out.append(text.substr(pos, marker + 3 - pos));
        std::size_t end = marker + 3;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        std::string_view rest = text.substr(marker + 3, end - marker - 3);
        const std::size_t pathStart = rest.find_first_of("/?#");
        const std::size_t at = rest.substr(0, pathStart).rfind('@');
        if (at != std::string_view::npos)
            rest.remove_prefix(at + 1);
        const std::size_t cut = rest.find_first_of("?#");
        out.append(rest.substr(0, cut));
        pos = end;
    }
    return out;
}

} // namespace LogRedaction
