#include "utils.h"

#include <random>

#include "scheduler.h"

namespace {

// Ids need no cryptographic strength. One generator per thread, seeded once: seeding from the
// system's entropy on every call made id creation the bulk of a core call's cost.
std::mt19937_64 &threadGenerator()
{
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return generator;
}

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string Utils::id()
{
    // A steady stamp: the wall clock in local time looked up the time zone file on every call.
    std::string result = std::to_string(scheduler().stampMs() * 1000);
    // The eight letters come from one draw (26^8 is far below 2^64, so the letters stay evenly
    // spread): a draw per letter was a visible share of a core call.
    std::uint64_t draw = threadGenerator()();
    for (int i = 0; i < 8; ++i) {
        result.push_back(char('a' + draw % 26));
        draw /= 26;
    }
    return result;
}

std::string Utils::uuidV4()
{
    auto &random = threadGenerator();
    std::uniform_int_distribution<int> byte(0, 255);
    unsigned char bytes[16];
    for (auto &b : bytes)
        b = static_cast<unsigned char>(byte(random));
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string result;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            result.push_back('-');
        result.push_back(kHex[bytes[i] >> 4]);
        result.push_back(kHex[bytes[i] & 0x0F]);
    }
    return result;
}

std::string Utils::generateRandomString()
{
    static constexpr char kAscii[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto &random = threadGenerator();
    const int length = 20 + std::uniform_int_distribution<int>(0, 180)(random);
    std::uniform_int_distribution<int> side(0, 1);
    std::uniform_int_distribution<int> ascii(0, 61);
    std::uniform_int_distribution<int> ideograph(0, 20901);
    std::string result;
    for (int i = 0; i < length; ++i) {
        if (side(random) == 0)
            result.push_back(kAscii[ascii(random)]);
        else
            appendUtf8(result, char32_t(0x4E00 + ideograph(random)));
    }
    return result;
}
