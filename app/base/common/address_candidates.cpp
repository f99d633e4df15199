/*
 * Reads one operator-written line in three passes: it strips the outer brackets, cuts the text at
 * separators, then trims the pieces and drops the empty ones. White space cuts only when the
 * separator pass found nothing. separatorAt alone decides what a separator is and how many bytes
 * it takes.
 */
#include "address_candidates.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/string_extension.h"

namespace AddressCandidates {

namespace {

using StringExtension::trimAsciiWhitespace;

// Each comma is one character of three UTF-8 bytes, hence the 3 that separatorAt returns.
constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";
constexpr std::string_view kFullwidthComma = "\xEF\xBC\x8C";

// The cast matters: bytes of non-ASCII text may be negative as char, and std::isspace is undefined
// for those.
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// The caller must keep `i` below text.size(), since the byte is read without a check.
std::size_t separatorAt(std::string_view text, std::size_t i)
{
    const char c = text[i];
    if (c == ',' || c == ';' || c == '|')
        return 1;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(kIdeographicComma) || rest.starts_with(kFullwidthComma))
        return 3;
    return 0;
}

std::vector<std::string> split(const std::string &value)
{
    std::string t = trimAsciiWhitespace(value);
    if (t.empty())
        return {};
    if (t.size() > 1 && t.front() == '[' && t.back() == ']')
        t = trimAsciiWhitespace(std::string_view(t).substr(1, t.size() - 2));

    std::vector<std::string> pieces;
    std::string current;
    bool inSeparator = false;
    for (std::size_t i = 0; i < t.size();) {
        if (const std::size_t width = separatorAt(t, i)) {
            // Adjacent separators make one cut: "a,;b" gives "a" and "b".
            if (!inSeparator)
                pieces.push_back(std::move(current));
            current.clear();
            inSeparator = true;
            i += width;
        } else {
            current += t[i];
            inSeparator = false;
            ++i;
        }
    }
    pieces.push_back(std::move(current));

    // A single piece means no separator occurred, so "a b" becomes two candidates, while "a b,c"
    // stays "a b" and "c".
    if (pieces.size() == 1 && std::any_of(t.begin(), t.end(), isSpace)) {
        pieces.clear();
        std::string word;
        for (char c : t) {
            if (!isSpace(c)) {
                word += c;
                continue;
            }
            if (!word.empty())
                pieces.push_back(std::move(word));
            word.clear();
        }
        pieces.push_back(std::move(word));
    }

    std::vector<std::string> candidates;
    for (const auto &piece : pieces) {
        std::string candidate = trimAsciiWhitespace(piece);
        if (!candidate.empty())
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace AddressCandidates
