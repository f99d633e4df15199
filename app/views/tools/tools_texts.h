#pragma once

#include <optional>
#include <string>
#include <vector>

// The texts of the "Mine" page that are computed rather than looked up.
namespace ToolsTexts {

// "abcdef@x.com" -> "abc****x.com" (the "@" is dropped); texts with a local part of three
// characters or fewer, or without exactly one "@", are shown as they are. Characters, not bytes.
std::string maskEmail(const std::string &email);

// Hundredths of the currency rounded half away from zero, then with exactly two decimals:
// 1234 -> "12.34", 1234.5 -> "12.35", 5 -> "0.05".
std::string formatBalance(double hundredths);

// Trimmed, one leading lower-case "v" dropped; "-" when nothing is left or nothing was given.
std::string versionOf(const std::optional<std::string> &text);

// One styled piece of the version line.
struct VersionPart
{
    enum class Style { plain, current, latest, outdated };
    std::string text;
    Style style = Style::plain;
};
// "当前已是最新版本 v<local>" when both are known and equal, otherwise
// "当前版本 本地 v<local>  最新版本 v<latest>" (an unknown one printed as "-").
std::vector<VersionPart> versionLine(const std::string &local, const std::string &latest);

// The language row's subtitle: "Default" for none, the language's name for a known locale text,
// the setting itself otherwise.
std::string localeText(const std::optional<std::string> &locale);

} // namespace ToolsTexts
