#pragma once

#include <string>

#include "enum/enums.h"
#include "models/json_reader.h"

// One log line of the core. The time is when the line was read, never what the sender claims.
struct Log
{
    LogLevel logLevel = LogLevel::info;
    std::string payload;
    // "YYYY-MM-DD HH:MM:SS", local time.
    std::string dateTime;

    bool operator==(const Log &) const = default;
};

// fromJson<Log>: keys "LogLevel" and "Payload"; `dateTime` is the current time.
Json toJson(const Log &log);
std::string toString(const Log &log);
