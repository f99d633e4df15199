#pragma once

#include <string>

#include <QDateTime>

namespace DateTimeExtension {
// YYYY-MM-DD in local time.
std::string show(const QDateTime &time);
// YYYY-MM-DD HH:MM:SS in local time.
std::string showFull(const QDateTime &time);
bool isBeforeNow(const QDateTime &time);
// Localized relative age ("Just now", "3 hours ago", ...).
std::string lastUpdateTimeDesc(const QDateTime &time);
} // namespace DateTimeExtension
