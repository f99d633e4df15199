/*
 * Decides, from its arguments alone, which start-up errors count as preference errors, whether the
 * stored version marker needs replacing, and what the prompt and the copied error details say.
 */
#include "bootstrap_rules.h"

#include "common/app_error.h"
#include "common/preference_file_store.h"
#include "common/string_extension.h"
#include "l10n/fixed_texts.h"

namespace BootstrapRules {

bool isPreferencesFormatError(std::exception_ptr error, const std::string &storeName)
{
    if (isPreferenceFormatError(error))
        return true;
    // An empty name is ruled out first, because find() reports an empty string as present in every
    // text.
    return !storeName.empty() && describeException(error).find(storeName) != std::string::npos;
}

bool errorScreenOffersRepair(std::exception_ptr error)
{
    return isPreferenceFormatError(error);
}

std::string normalizeVersionKey(const std::string &text)
{
    std::string trimmed = StringExtension::trimAsciiWhitespace(text);
    // Works on the trimmed text, so " v1.2 " gives "1.2"; "vv1" gives "v1" and "V1.2" stays as it
    // is.
    if (!trimmed.empty() && trimmed[0] == 'v')
        trimmed.erase(0, 1);
    return trimmed;
}

std::optional<UpgradeMarkerStep> upgradeMarkerStep(const std::string &storedMarker, const std::string &version)
{
    const std::string marker = normalizeVersionKey(storedMarker);
    const std::string current = normalizeVersionKey(version);
    // A marker of only blanks or a lone "v" also ends up here, as both normalize to nothing.
    if (marker.empty())
        return UpgradeMarkerStep{"[APP_UPGRADE] initialize version marker for " + current, current};
    // Any difference counts, a downgrade too; "v1.2" against "1.2" does not.
    if (marker != current)
        return UpgradeMarkerStep{"[APP_UPGRADE] detected version change: " + marker + " -> " + current + ", keep local data",
                                 current};
    return std::nullopt;
}

std::string windowsPromptBody(std::optional<long long> buildNumber)
{
    return FixedText::windowsBuildLabel + (buildNumber ? std::to_string(*buildNumber) : std::string(FixedText::windowsBuildUnknown))
           + FixedText::windowsMinimumLabel + std::to_string(kMinimumWindowsBuild) + FixedText::windowsUpgradeAdvice;
}

std::string copyDetailsText(const std::string &error, const std::string &stack)
{
    return "=== ERROR ===\n" + error + "\n\n=== STACK TRACE ===\n" + stack;
}

} // namespace BootstrapRules
