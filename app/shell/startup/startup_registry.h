#pragma once

#include <memory>
#include <optional>
#include <string>

// The registry values the bootstrap checks before anything else starts. Windows reads them from
// the local machine hive; this machine has no such values: no build number, runtime installed.
class StartupRegistry
{
public:
    virtual ~StartupRegistry() = default;
    // None when the key or both values cannot be read or the text is not an integer.
    virtual std::optional<long long> windowsBuildNumber() = 0;
    // True only when the runtime's "Installed" value is exactly 1; false on any failure.
    virtual bool vcRuntimeLikelyInstalled() = 0;
};

// The registry of the platform the program runs on.
std::shared_ptr<StartupRegistry> platformStartupRegistry();

namespace StartupRegistryText {
// A decimal integer text (the build number's form); none for anything else.
std::optional<long long> parseBuildNumber(const std::string &text);
} // namespace StartupRegistryText
