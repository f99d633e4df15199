/*
 * Turns the command line into HelperOptions, starting from the defaults and reading the arguments
 * in order. A repeated option overrides the earlier one, and the first error ends the parse with
 * its text in error.
 */
#include "helper_options.h"

#include <charconv>
#include <string_view>

namespace hub {

std::optional<HelperOptions> parseHelperOptions(int argc, const char *const *argv, std::string &error)
{
    HelperOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-caller-check") {
            // An option that needs a value but stands last fails its test and ends up as unknown.
            options.checkCaller = false;
        } else if (arg == "--port" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The whole text must be a number: "80x" stops at the x and is refused.
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                error = "invalid port: " + std::string(value);
                return std::nullopt;
            }
            options.port = port;
        } else if (arg == "--core-folder" && i + 1 < argc) {
            options.coreFolder = argv[++i];
            if (options.coreFolder.empty()) {
                error = "empty core folder";
                return std::nullopt;
            }
        } else {
            error = "unknown option: " + std::string(arg);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace hub
