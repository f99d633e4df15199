/*
 * Checks UTF-8 by stepping from one sequence to the next, and finds where a text cut at an
 * arbitrary byte last ended on a whole character. Both functions only look at the bytes and
 * allocate nothing.
 */
#include "utf8.h"

namespace hub {

namespace {

// Length of the sequence starting at `i`, or 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t len;
    // Only the second byte has narrower limits after some leads: E0 80 and F0 80 would be
    // overlong, ED A0 starts a surrogate, and F4 90 lies above U+10FFFF. C0 and C1 are no leads at
    // all, being always overlong.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF)
            return 0;
    }
    return len;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = sequenceLength(text, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::size_t completeUtf8Prefix(std::string_view text)
{
    // A sequence is at most 4 bytes: only the last 3 bytes can belong to a cut one.
    std::size_t start = text.size();
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if ((b & 0xC0) != 0x80) {
            start = text.size() - back;
            break;
        }
    }
    // No lead among the last 3 bytes means there is nothing to cut, as after a whole 4-byte
    // character.
    if (start == text.size())
        return text.size();
    const auto lead = static_cast<unsigned char>(text[start]);
    // A text ending in E2 82 needs 3 bytes from E2 but has 2, so the cut falls before E2. Validity
    // is not checked here.
    std::size_t need = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return start + need <= text.size() ? text.size() : start;
}

} // namespace hub
