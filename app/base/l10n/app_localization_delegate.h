#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_localizations.h"

// The screen layer's delegate for AppLocalizations: which locales the application serves, and the
// load of one of them. It has no state.
class AppLocalizationDelegate
{
public:
    // English, Japanese, Russian, Simplified Chinese (zh_CN), in this order.
    static const std::vector<LocaleParts> &supportedLocales();

    bool isSupported(const LocaleParts &locale) const { return isSupportedLocale(locale); }
    std::shared_ptr<const AppLocalizations> load(const LocaleParts &locale) const
    {
        return AppLocalizations::load(locale);
    }
    bool shouldReload(const AppLocalizationDelegate &) const { return false; }

    // Any locale whose language (deprecated codes replaced) is that of a supported locale.
    static bool isSupportedLocale(const LocaleParts &locale);
};

class LocaleChoice
{
public:
    // The operating system's preferred locales, most preferred first; the C/POSIX locale is en_US.
    static std::vector<LocaleParts> systemLocales();
    // A locale from one entry of the system's list ("zh-Hans-CN", "en_US", "C").
    static std::optional<LocaleParts> fromSystemName(const std::string &name);

    // What the start-up load uses: the language setting, else the most preferred system locale.
    static LocaleParts startupLocale(const std::optional<std::string> &setting,
                                     const std::vector<LocaleParts> &system);

    // The supported locale the screen layer loads: the configured locale, else each system locale
    // in turn, matched by language and country, then by language; English when nothing matches.
    static LocaleParts resolve(const std::optional<std::string> &setting, const std::vector<LocaleParts> &system);
};
