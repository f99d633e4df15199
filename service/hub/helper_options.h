#pragma once

#include <optional>
#include <string>

namespace hub {

struct HelperOptions
{
    static constexpr int kDefaultPort = 47890;

    int port = kDefaultPort;   // 0 picks a free port (tests)
    bool checkCaller = true;   // only a process of the host program's file beside the helper may call
    std::string coreFolder;    // the only folder a core may be started from; empty: the helper's own
};

// "--port N", "--no-caller-check" and "--core-folder DIR"; anything else is an error (the text
// says which).
std::optional<HelperOptions> parseHelperOptions(int argc, const char *const *argv, std::string &error);

} // namespace hub
