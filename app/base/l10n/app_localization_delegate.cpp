/*
 * Chooses the interface locale from the saved setting or, without one, from the system's
 * languages. System names are split into language, script and country, gathered in the system's
 * order, then matched against the supported list by resolve. startupLocale skips that matching and
 * hands back the wanted locale as it is. English is the fallback throughout.
 */
#include "app_localization_delegate.h"

#include <QLocale>

#include "locale_names.h"

const std::vector<LocaleParts> &AppLocalizationDelegate::supportedLocales()
{
    // Order matters: resolve returns the first entry when nothing matches, so English has to stay
    // in front.
    static const std::vector<LocaleParts> locales{
        {"en", std::nullopt, std::nullopt},
        {"ja", std::nullopt, std::nullopt},
        {"ru", std::nullopt, std::nullopt},
        {"zh", std::nullopt, "CN"},
    };
    return locales;
}

bool AppLocalizationDelegate::isSupportedLocale(const LocaleParts &locale)
{
    const std::string language = LocaleNames::languageCode(locale);
    for (const auto &supported : supportedLocales()) {
        if (LocaleNames::languageCode(supported) == language)
            return true;
    }
    return false;
}

std::optional<LocaleParts> LocaleChoice::fromSystemName(const std::string &name)
{
    if (name.empty())
        return std::nullopt;
    // The rfind at position 0 is a prefix test that catches names such as "C.UTF-8"; otherwise "C"
    // would be taken for a language code.
    if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0)
        return LocaleParts{"en", std::nullopt, "US"};
    std::vector<std::string> parts;
    std::string part;
    // "en_US.UTF-8@euro" -> en, US
    const std::string bare = name.substr(0, name.find_first_of(".@"));
    for (char c : bare) {
        if (c == '-' || c == '_') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it. This push also guarantees that parts[0] exists.
    parts.push_back(part);
    LocaleParts locale{parts[0], std::nullopt, std::nullopt};
    // Length decides the role: in "zh-Hans-CN", Hans has four characters and becomes the script,
    // CN the country. A script after the country is ignored, as are parts of other lengths.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 4 && !locale.scriptCode && !locale.countryCode)
            locale.scriptCode = parts[i];
        else if (!locale.countryCode && (parts[i].size() == 2 || parts[i].size() == 3))
            locale.countryCode = parts[i];
    }
    return locale;
}

std::vector<LocaleParts> LocaleChoice::systemLocales()
{
    std::vector<LocaleParts> locales;
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return {LocaleParts{"en", std::nullopt, "US"}};
    for (const QString &name : system.uiLanguages()) {
        if (auto locale = fromSystemName(name.toStdString()))
            locales.push_back(*locale);
    }
    if (locales.empty())
        locales.push_back(LocaleParts{"en", std::nullopt, "US"});
    return locales;
}

LocaleParts LocaleChoice::startupLocale(const std::optional<std::string> &setting, const std::vector<LocaleParts> &system)
{
    if (auto configured = Utils::getLocaleForString(setting))
        return *configured;
    return system.empty() ? LocaleParts{"en", std::nullopt, "US"} : system.front();
}

LocaleParts LocaleChoice::resolve(const std::optional<std::string> &setting, const std::vector<LocaleParts> &system)
{
    std::vector<LocaleParts> wanted;
    // A configured locale replaces the system list, so an unsupported one ends at English even if
    // a system language would match.
    if (auto configured = Utils::getLocaleForString(setting))
        wanted.push_back(*configured);
    else
        wanted = system;
    const auto &supported = AppLocalizationDelegate::supportedLocales();
    for (const auto &locale : wanted) {
        const std::string language = LocaleNames::languageCode(locale);
        const auto country = LocaleNames::countryCode(locale);
        // Language and country together win first; entries without a country are left to the next
        // loop.
        for (const auto &candidate : supported) {
            if (LocaleNames::languageCode(candidate) == language && candidate.countryCode && candidate.countryCode == country)
                return candidate;
        }
        // Language alone is enough here, so zh-TW gets the zh-CN entry. This runs before the next
        // wanted locale is tried: zh-TW followed by en still gives Chinese.
        for (const auto &candidate : supported) {
            if (LocaleNames::languageCode(candidate) == language)
                return candidate;
        }
    }
    return supported.front();
}
