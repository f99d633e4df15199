#pragma once

#include <exception>
#include <optional>
#include <string>

// The pure rules of the start-up sequence and its screens.
namespace BootstrapRules {

// Builds below this number are refused with the Windows-version prompt.
inline constexpr long long kMinimumWindowsBuild = 17763;
// The runtime vendor's x64 installer.
inline constexpr const char *kVcRedistUrl = "https://aka.ms/vs/17/release/vc_redist.x64.exe";

// The bootstrap's test: a format error (isPreferenceFormatError) or a text naming the preference
// store.
bool isPreferencesFormatError(std::exception_ptr error, const std::string &storeName);
// The error screen's own test: a format error only; the store's name does not count.
bool errorScreenOffersRepair(std::exception_ptr error);

// Trimmed, one leading lower-case "v" removed.
std::string normalizeVersionKey(const std::string &text);

// The upgrade bookkeeping: the line to log and the marker to store, none when they agree.
struct UpgradeMarkerStep
{
    std::string logLine;
    std::string newMarker;
};
std::optional<UpgradeMarkerStep> upgradeMarkerStep(const std::string &storedMarker, const std::string &version);

// The Windows-version prompt's body for a build number (none: "未知").
std::string windowsPromptBody(std::optional<long long> buildNumber);

// What "Copy Details" puts on the clipboard.
std::string copyDetailsText(const std::string &error, const std::string &stack);

} // namespace BootstrapRules
