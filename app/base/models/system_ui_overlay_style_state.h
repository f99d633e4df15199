#pragma once

#include <string>

// The system bars' style the home page reads. Desktop windows have no system bars, so it keeps
// the toolkit's default for the whole run.
struct SystemUiOverlayStyleState
{
    std::string style = "default";

    bool operator==(const SystemUiOverlayStyleState &) const = default;
};
