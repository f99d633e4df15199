/*
 * Turns each generated accessor call into a registry lookup, backed by the English catalog's text
 * where the current locale has nothing. load() switches the locale for the whole process: it
 * registers the catalog, names the default locale, replaces the shared instance and then signals.
 * Since the texts live in the registry and not in the instances, an older instance kept by a scope
 * follows the switch too.
 */
#include "app_localizations.h"

#include <QObject>
#include <QQuickItem>
#include <QUrl>

#include "common/app_error.h"
#include "common/operator_settings.h"
#include "l10n/localization_scope.h"
#include "locale_events.h"
#include "locale_names.h"
#include "message_registry.h"

namespace {

std::shared_ptr<const AppLocalizations> &currentInstance()
{
    // Starts null, which is how current() knows that no load has run.
    static std::shared_ptr<const AppLocalizations> instance;
    return instance;
}

const MessageEntry &englishEntry(const std::string &key)
{
    const MessageEntry *entry = MessageLookup::catalog("en")->find(key);
    if (!entry)
        throw AppError("The English catalog has no entry for " + key);
    return *entry;
}

std::string plainText(const std::string &key)
{
    // The dereference holds because a default goes in: the lookup gives the catalog's text or that
    // default.
    return *MessageRegistry::lookup(englishEntry(key).forms().at(PluralCategory::other), key);
}

std::string argumentText(const std::string &key, const std::string &argument)
{
    // The default is filled here because the registry hands a default back as it stands, without
    // putting the argument in.
    const std::string english = englishEntry(key).evaluate(argument, "en");
    return *MessageRegistry::lookup(english, key, argument);
}

std::string countText(const std::string &key, long long count)
{
    const auto n = static_cast<double>(count);
    // Passing no default makes a miss visible, so the English forms are evaluated only when
    // needed.
    if (auto text = MessageRegistry::lookup(std::nullopt, key, n))
        return *text;
    // No catalog or no entry: the English forms, chosen under the current locale's rules.
    return englishEntry(key).evaluate(n, MessageRegistry::currentLocale());
}

// The host of the operator's website, shown after the localized prefix of the sign-in page.
std::string websiteHost()
{
    // Scheme, port and path are left out; a setting without a scheme parses as a path and gives an
    // empty host.
    const QUrl url(QString::fromStdString(operatorSettings().string("officialWebsiteUrl")));
    return url.host().toStdString();
}

} // namespace

#define ORVANE_L10N_PLAIN(key, accessor) \
    std::string AppLocalizations::accessor() const { return plainText(#key); }
#define ORVANE_L10N_SITE(key, accessor) \
    std::string AppLocalizations::accessor() const { return plainText(#key) + websiteHost(); }
#define ORVANE_L10N_TEXT(key, accessor) \
    std::string AppLocalizations::accessor(const std::string &argument) const { return argumentText(#key, argument); }
#define ORVANE_L10N_COUNT(key, accessor) \
    std::string AppLocalizations::accessor(long long count) const { return countText(#key, count); }
#include "l10n/message_keys.inc"
#undef ORVANE_L10N_PLAIN
#undef ORVANE_L10N_SITE
#undef ORVANE_L10N_TEXT
#undef ORVANE_L10N_COUNT

std::string AppLocalizations::text(const std::string &key) const
{
    // The key travels as the default with no separate key: the registry then looks the default up,
    // and a miss returns it unchanged.
    return *MessageRegistry::lookup(key, std::nullopt);
}

std::shared_ptr<const AppLocalizations> AppLocalizations::load(const LocaleParts &locale)
{
    const std::string name = LocaleNames::localeName(locale);
    // The result is not needed: a locale without a catalog still becomes the default one, and its
    // lookups end in the English defaults.
    MessageRegistry::initializeMessages(name);
    MessageRegistry::setDefaultLocale(name);
    currentInstance() = std::make_shared<const AppLocalizations>();
    // Comes last because directly connected slots run inside the emit and must already read the
    // new locale's texts.
    emit LocaleEvents::instance().loaded();
    return currentInstance();
}

const AppLocalizations &AppLocalizations::current()
{
    const auto &instance = currentInstance();
    if (!instance)
        throw AppError("AppLocalizations::current read before the first load");
    return *instance;
}

const AppLocalizations *AppLocalizations::maybeOf(const QObject *context)
{
    // A scope that holds nothing yet is passed over and the climb goes on.
    for (const QObject *at = context; at;) {
        if (const auto *scope = qobject_cast<const LocalizationScope *>(at)) {
            if (scope->localizations())
                return scope->localizations().get();
        }
        const auto *item = qobject_cast<const QQuickItem *>(at);
        // For a Quick item the visual parent goes before the QObject parent, as the two can
        // differ.
        at = item && item->parentItem() ? item->parentItem() : at->parent();
    }
    return nullptr;
}

const AppLocalizations &AppLocalizations::of(const QObject *context)
{
    if (const auto *found = maybeOf(context))
        return *found;
    throw AppError("No localization scope holds AppLocalizations above this object");
}

std::string AppLocalizations::englishText(const std::string &key)
{
    return englishEntry(key).forms().at(PluralCategory::other);
}

const AppLocalizations &appLocalizations()
{
    static const std::shared_ptr<const AppLocalizations> bound = [] {
        // Called only for its throw, which leaves the static uninitialised, so a later call tries
        // again.
        AppLocalizations::current();
        return currentInstance();
    }();
    return *bound;
}
