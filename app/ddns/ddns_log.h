#pragma once

#include <string>

#include "common/common_print.h"

// Every line of the DDNS work carries one tag, so a user's log can be searched for it alone.
inline void ddnsLog(const std::string &line)
{
    commonPrint().log("[DDNS_TEST]" + line);
}
