#include "startup_registry.h"

#include <cctype>
#include <charconv>

namespace StartupRegistryText {

std::optional<long long> parseBuildNumber(const std::string &text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin == end)
        return std::nullopt;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end)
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
