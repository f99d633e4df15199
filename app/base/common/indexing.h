#pragma once

#include <optional>
#include <string>

// Fractional order keys for user-ordered rows: texts that sort by plain byte comparison, where a
// new key always fits strictly between two neighbours, so moving a row rewrites only that row.
// A key is an integer part (a head letter fixing its length, then base-62 digits) followed by an
// optional fraction that never ends in "0".
class Indexing
{
public:
    static constexpr const char *kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    // A key strictly between lower and upper (either may be absent: the list's ends). Throws
    // AppError on invalid keys or when lower >= upper.
    static std::string generateKeyBetween(const std::optional<std::string> &lower,
                                          const std::optional<std::string> &upper);
};
