#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "l10n/app_localization_delegate.h"
#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// The screen layer's side of the locale: resolves the language setting (or the system's
// preferred locales when it is absent) to a supported locale and loads it through the delegate
// when first applied and whenever the resolved locale changes; the same resolved locale again
// loads nothing (the delegate never asks to reload).
class ScreenLocale
{
public:
    using SystemLocales = std::function<std::vector<LocaleParts>()>;

    explicit ScreenLocale(SystemLocales systemLocales = LocaleChoice::systemLocales);

    // Loads when the resolved locale differs from the one loaded last; true when it loaded.
    bool apply(const std::optional<std::string> &setting);
    // Follows the language setting of the container's application settings from now on.
    void follow(state::ProviderContainer &container);

    const std::optional<LocaleParts> &resolved() const { return m_resolved; }
    const std::shared_ptr<const AppLocalizations> &localizations() const { return m_localizations; }

private:
    SystemLocales m_systemLocales;
    AppLocalizationDelegate m_delegate;
    std::optional<LocaleParts> m_resolved;
    std::shared_ptr<const AppLocalizations> m_localizations;
    state::Subscription m_subscription;
};
