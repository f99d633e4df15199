/*
 * Turns the build number's text into an integer and, outside Windows, supplies a registry with
 * fixed answers that reads nothing.
 */
#include "startup_registry.h"

#include <charconv>

#include "common/string_extension.h"

namespace StartupRegistryText {

std::optional<long long> parseBuildNumber(const std::string &text)
{
    const std::string_view digits = StringExtension::trimAsciiWhitespaceView(text);
    if (digits.empty())
        return std::nullopt;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing stops at the first non-digit without an error, so the end is checked too: "19045abc"
    // yields 19045 but is refused, as is a number too large for long long.
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace StartupRegistryText

#ifndef _WIN32
namespace {

class NoStartupRegistry final : public StartupRegistry
{
public:
    std::optional<long long> windowsBuildNumber() override { return std::nullopt; }
    bool vcRuntimeLikelyInstalled() override { return true; }
};

} // namespace

std::shared_ptr<StartupRegistry> platformStartupRegistry()
{
    return std::make_shared<NoStartupRegistry>();
}
#endif
