/*
 * Resolves the current locale name to a catalog and reads message texts from it.
 * initializeMessages() matches a requested name against the existing catalogs and registers the
 * one it finds; lookup() matches the current name against registered names only, and remembers the
 * outcome until the name changes or a catalog is added. Setting the default locale registers
 * nothing, so a catalog not yet registered is not consulted.
 */
#include "message_registry.h"

#include <algorithm>

#include "locale_names.h"

namespace {

struct State
{
    std::optional<std::string> defaultLocale;
    // Absent until the first successful initializeMessages: the uninitialised placeholder.
    std::optional<std::map<std::string, const MessageLookup *>> registry;
    // The last lookup's locale name and the catalog it resolved to (possibly none).
    std::optional<std::string> cachedName;
    // Null beside a set cachedName is a remembered miss, which spares matching again on each
    // lookup.
    const MessageLookup *cachedCatalog = nullptr;
};

State &state()
{
    static State instance;
    return instance;
}

} // namespace

const std::vector<std::string> &MessageRegistry::deferredLibraries()
{
    return MessageLookup::localeNames();
}

bool MessageRegistry::initializeMessages(const std::string &localeName)
{
    const auto &names = deferredLibraries();
    // ru_RU is not a catalog name but its short form is, so the catalog is registered as ru.
    const auto matched = LocaleNames::match(localeName, [&](const std::string &candidate) {
        return std::find(names.begin(), names.end(), candidate) != names.end();
    });
    if (!matched)
        return false;
    auto &s = state();
    // Created only after a match, so a failed first call leaves isInitialized() false.
    if (!s.registry)
        s.registry.emplace();
    registerName(*matched);
    return true;
}

void MessageRegistry::registerName(const std::string &localeName)
{
    auto &s = state();
    // The registry must exist by now: initializeMessages() creates it before calling here.
    auto &registry = *s.registry;
    if (registry.count(localeName))
        return;
    const std::string canonicalName = LocaleNames::canonical(localeName);
    const MessageLookup *catalog = findGeneratedMessagesFor(canonicalName);
    if (!catalog)
        return;
    // Both spellings become keys. For the names in deferredLibraries() they are equal, so this
    // makes one entry.
    registry[localeName] = catalog;
    registry[canonicalName] = catalog;
    // Any cached resolution may now resolve to this catalog (a lookup before the first load caches
    // "en_US" as having none), so the cache goes, not only one for this very name.
    s.cachedName.reset();
    s.cachedCatalog = nullptr;
}

const MessageLookup *MessageRegistry::findExact(const std::string &localeName)
{
    const auto &names = deferredLibraries();
    if (std::find(names.begin(), names.end(), localeName) == names.end())
        return nullptr;
    return MessageLookup::catalog(localeName);
}

const MessageLookup *MessageRegistry::findGeneratedMessagesFor(const std::string &localeName)
{
    const auto matched = LocaleNames::match(localeName, messagesExistFor);
    return matched ? findExact(*matched) : nullptr;
}

bool MessageRegistry::messagesExistFor(const std::string &localeName)
{
    try {
        // The test itself builds the catalog. A missing resource or a malformed document throws
        // there and counts as no catalog, so matching moves on to the next candidate.
        return findExact(localeName) != nullptr;
    } catch (...) {
        return false;
    }
}

std::optional<std::string> MessageRegistry::defaultLocale()
{
    return state().defaultLocale;
}

void MessageRegistry::setDefaultLocale(std::optional<std::string> localeName)
{
    state().defaultLocale = std::move(localeName);
}

std::string MessageRegistry::currentLocale()
{
    auto &s = state();
    // The fallback is stored, not just returned, so defaultLocale() reports en_US from then on.
    if (!s.defaultLocale)
        s.defaultLocale = "en_US";
    return *s.defaultLocale;
}

std::optional<std::string> MessageRegistry::lookup(const std::optional<std::string> &englishDefault,
                                                   const std::optional<std::string> &key,
                                                   const MessageArgument &argument)
{
    auto &s = state();
    const std::string name = currentLocale();
    // An empty cachedName differs from any name, so a reset cache always resolves again.
    if (s.cachedName != name) {
        const MessageLookup *catalog = nullptr;
        // While the lookup is the uninitialised placeholder nothing is registered: the defaults show.
        if (s.registry) {
            const auto &registry = *s.registry;
            // With en registered, en_US resolves to en through its short form. When nothing
            // matches, the name itself is kept, and the find below misses and leaves the catalog
            // null.
            const std::string matched = LocaleNames::match(name, [&](const std::string &candidate) {
                                            return registry.count(candidate) > 0;
                                        }).value_or(name);
            if (auto it = registry.find(matched); it != registry.end())
                catalog = it->second;
        }
        s.cachedName = name;
        s.cachedCatalog = catalog;
    }
    if (!s.cachedCatalog)
        return englishDefault;
    const std::string lookupKey = key && !key->empty() ? *key : englishDefault.value_or(std::string());
    const MessageEntry *entry = s.cachedCatalog->find(lookupKey);
    if (!entry)
        return englishDefault;
    // The plural rules get the requested name, such as en_US, even when the en catalog serves it.
    return entry->evaluate(argument, name);
}

bool MessageRegistry::isInitialized()
{
    return state().registry.has_value();
}

std::vector<std::string> MessageRegistry::registeredNames()
{
    std::vector<std::string> names;
    if (const auto &registry = state().registry) {
        // Names come out sorted, and an absent registry gives an empty list.
        for (const auto &[name, catalog] : *registry)
            names.push_back(name);
    }
    return names;
}

void MessageRegistry::resetForTests()
{
    // Clears only this state; catalogs already built by MessageLookup stay built.
    state() = State{};
}
