/*
 * Supplies the English texts and hands out the localization in force. Texts with a count go
 * through englishCount, and the others are fixed strings. appLocalizations() checks g_override on
 * each call, so a replacement shows at the next call, while a reference taken earlier still points
 * to the old object.
 */
#include "app_localizations.h"

namespace {

// English plural rule: "one" for exactly 1, "other" for everything else.
std::string englishCount(long long n, const char *one, const char *other)
{
    // `one` is a whole text, but `other` is only the tail put after the number: 1 gives "1 minute
    // ago", 5 gives "5 minutes ago" and 0 gives "0 minutes ago".
    return n == 1 ? std::string(one) : std::to_string(n) + other;
}

// A borrowed pointer without a lock: the object must outlive its time here, and setting it must
// not race with readers.
const AppLocalizations *g_override = nullptr;

} // namespace

std::string AppLocalizations::justNow() const { return "Just now"; }
std::string AppLocalizations::minutesAgo(long long n) const { return englishCount(n, "1 minute ago", " minutes ago"); }
std::string AppLocalizations::hoursAgo(long long n) const { return englishCount(n, "1 hour ago", " hours ago"); }
std::string AppLocalizations::daysAgo(long long n) const { return englishCount(n, "1 day ago", " days ago"); }
std::string AppLocalizations::monthsAgo(long long n) const { return englishCount(n, "1 month ago", " months ago"); }
std::string AppLocalizations::yearsAgo(long long n) const { return englishCount(n, "1 year ago", " years ago"); }

std::string AppLocalizations::tip() const { return "tip"; }
std::string AppLocalizations::confirm() const { return "Confirm"; }
std::string AppLocalizations::cancel() const { return "Cancel"; }
std::string AppLocalizations::externalLink() const { return "External link"; }
std::string AppLocalizations::go() const { return "Go"; }
std::string AppLocalizations::addProfile() const { return "Add Profile"; }
std::string AppLocalizations::pleaseUploadValidQrcode() const { return "Please upload a valid QR code"; }
std::string AppLocalizations::cacheCorrupt() const { return "The cache is corrupt. Do you want to clear it?"; }
std::string AppLocalizations::confirmClearAllData() const { return "Are you sure you want to clear all data?"; }
std::string AppLocalizations::unknownNetworkError() const { return "Unknown network error"; }
std::string AppLocalizations::networkException() const
{
    return "Network exception, please check your connection and try again";
}

const AppLocalizations &appLocalizations()
{
    // Static, so the returned reference stays valid after the call.
    static const AppLocalizations english;
    return g_override ? *g_override : english;
}

void setAppLocalizations(const AppLocalizations *replacement)
{
    g_override = replacement;
}
