/*
 * Applying a setting resolves it to a locale and loads texts on a change; follow feeds apply from
 * the container.
 */
#include "screen_locale.h"

#include "providers/settings_providers.h"
#include "state/provider_container.h"

ScreenLocale::ScreenLocale(SystemLocales systemLocales)
    : m_systemLocales(std::move(systemLocales))
{
}

bool ScreenLocale::apply(const std::optional<std::string> &setting)
{
    // The system's locales are asked for just when no language is set.
    const LocaleParts wanted = LocaleChoice::resolve(setting, setting ? std::vector<LocaleParts>{} : m_systemLocales());
    // An empty m_resolved equals no locale, so the first call loads.
    if (m_resolved == wanted)
        return false;
    m_resolved = wanted;
    m_localizations = m_delegate.load(wanted);
    return true;
}

void ScreenLocale::follow(state::ProviderContainer &container)
{
    m_subscription = container.listen(
        appSettingProvider, [this](const AppSettingProps &props) { apply(props.locale); }, true);
}
