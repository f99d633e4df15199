/*
 * Builds a text that sorts between two neighbouring keys. Both neighbours are validated and split
 * into integer part and fraction. Stepping the integer part by one is preferred, as it keeps keys
 * short; only when no whole step fits does midpoint extend the fraction. The head letter fixes the
 * integer's length, so plain byte comparison also orders integers of different lengths.
 */
#include "indexing.h"

#include <cstring>

#include "app_error.h"

namespace {

const std::string kDigits = Indexing::kDigits;
const std::string kSmallestInteger = "A" + std::string(26, '0');

int digitValue(char c)
{
    auto pos = kDigits.find(c);
    return pos == std::string::npos ? 0 : int(pos);
}

// The length counts the head itself: 'a' and 'Z' give 2, 'b' and 'Y' give 3, 'z' and 'A' give 27.
// Lengths grow away from the a/Z boundary in both directions.
std::size_t integerLength(char head)
{
    if (head >= 'a' && head <= 'z')
        return std::size_t(head - 'a' + 2);
    if (head >= 'A' && head <= 'Z')
        return std::size_t('Z' - head + 2);
    throw AppError(std::string("Invalid order key head: ") + head);
}

std::string integerPart(const std::string &key)
{
    if (key.empty())
        throw AppError("Invalid order key: " + key);
    const std::size_t n = integerLength(key[0]);
    if (n > key.size())
        throw AppError("Invalid order key: " + key);
    return key.substr(0, n);
}

// The bare smallest integer is refused because no key could sort below it, though it may carry a
// fraction. A trailing zero is refused because nothing fits between "a0" and "a00".
void validateKey(const std::string &key)
{
    if (key == kSmallestInteger)
        throw AppError("Invalid order key: " + key);
    const std::string integer = integerPart(key);
    const std::string fraction = key.substr(integer.size());
    if (!fraction.empty() && fraction.back() == '0')
        throw AppError("Invalid order key: " + key);
}

void validateInteger(const std::string &integer)
{
    if (integer.empty() || integerLength(integer[0]) != integer.size())
        throw AppError("Invalid integer part of order key: " + integer);
}

// Works on fractions only: an empty a stands for zero and an absent b for no upper limit. The
// result never ends in '0', so it can serve as a neighbour later.
std::string midpoint(const std::string &a, const std::optional<std::string> &b)
{
    if (b && a >= *b)
        throw AppError("Second order key must be greater than the first: " + a + ", " + *b);
    if ((!a.empty() && a.back() == '0') || (b && !b->empty() && b->back() == '0'))
        throw AppError("Trailing zeros are not allowed: " + a + ", " + b.value_or("null"));
    if (b) {
        std::size_t n = 0;
        // The shared prefix is copied and the rest solved recursively, with a padded by zeros: ""
        // and "01" share "0", then "" and "1" give "0V", so the result is "00V".
        while (n < b->size() && (n < a.size() ? a[n] : '0') == (*b)[n])
            ++n;
        if (n > 0) {
            return b->substr(0, n)
                   + midpoint(n < a.size() ? a.substr(n) : std::string(), b->substr(n));
        }
    }
    const int dA = a.empty() ? 0 : digitValue(a[0]);
    const int dB = (b && !b->empty()) ? digitValue((*b)[0]) : int(kDigits.size());
    // With a digit free between the two, the middle one, rounded up, is enough: "1" and "3" give
    // "2".
    if (dB - dA > 1)
        return std::string(1, kDigits[std::size_t((dA + dB + 1) / 2)]);
    // For adjacent digits, b's first digit alone already sorts below a longer b: "1" and "25" give
    // "2". Otherwise a's digit is kept and the rest grows without an upper limit: "1" and "2" give
    // "1V".
    if (b && b->size() > 1)
        return b->substr(0, 1);
    return kDigits[std::size_t(dA)] + midpoint(a.empty() ? std::string() : a.substr(1), std::nullopt);
}

std::optional<std::string> increment(const std::string &x)
{
    validateInteger(x);
    const char head = x[0];
    std::string digits = x.substr(1);
    bool carry = true;
    for (std::size_t i = digits.size(); carry && i-- > 0;) {
        if (digits[i] == 'z') {
            digits[i] = '0';
        } else {
            digits[i] = kDigits[std::size_t(digitValue(digits[i]) + 1)];
            carry = false;
        }
    }
    if (!carry)
        return head + digits;
    if (head == 'Z')
        return std::string("a0");
    if (head == 'z')
        return std::nullopt;
    // All digits overflowed, so the head moves on and the length must follow it: "az" becomes
    // "b00", while "Yzz" becomes "Z0".
    const char next = char(head + 1);
    if (next > 'a')
        digits.push_back('0');
    else
        digits.pop_back();
    return next + digits;
}

std::optional<std::string> decrement(const std::string &x)
{
    validateInteger(x);
    const char head = x[0];
    std::string digits = x.substr(1);
    bool borrow = true;
    for (std::size_t i = digits.size(); borrow && i-- > 0;) {
        if (digits[i] == '0') {
            digits[i] = 'z';
        } else {
            digits[i] = kDigits[std::size_t(digitValue(digits[i]) - 1)];
            borrow = false;
        }
    }
    if (!borrow)
        return head + digits;
    if (head == 'a')
        return std::string("Zz");
    if (head == 'A')
        return std::nullopt;
    // The mirror image of increment: "b00" becomes "az", while "Z0" becomes "Yzz".
    const char previous = char(head - 1);
    if (previous < 'Z')
        digits.push_back('z');
    else
        digits.pop_back();
    return previous + digits;
}

} // namespace

std::string Indexing::generateKeyBetween(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    if (a)
        validateKey(*a);
    if (b)
        validateKey(*b);
    if (a && b && *a >= *b)
        throw AppError("Second order key must be greater than the first: " + *a + ", " + *b);
    if (!a && !b)
        return "a0";
    if (!a) {
        const std::string ib = integerPart(*b);
        const std::string fb = b->substr(ib.size());
        // The fraction cannot be empty here, since validateKey has refused the bare smallest
        // integer.
        if (ib == kSmallestInteger)
            return ib + midpoint("", fb);
        if (ib < *b)
            return ib;
        // Only the smallest integer cannot be decremented, and it was handled above.
        return *decrement(ib);
    }
    const std::string ia = integerPart(*a);
    const std::string fa = a->substr(ia.size());
    if (!b) {
        if (auto next = increment(ia))
            return *next;
        // The largest integer has no successor, so from there on only the fraction grows.
        return ia + midpoint(fa, std::nullopt);
    }
    const std::string ib = integerPart(*b);
    const std::string fb = b->substr(ib.size());
    if (ia == ib)
        return ia + midpoint(fa, fb);
    // "a0" and "a2" give "a1". For "a0V" and "a1" the step would hit the upper key, so the
    // fraction is extended to "a0l", which still sorts below "a1".
    auto next = increment(ia);
    if (next && *next < *b)
        return *next;
    return ia + midpoint(fa, std::nullopt);
}
