#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "message_lookup.h"

// The process-wide message lookup: the default locale name, the registry of catalogs by locale
// name (entries are only ever added) and the catalog of the last locale name looked up. Lives on
// the UI thread; nothing here is locked.
class MessageRegistry
{
public:
    // The locale names that have a catalog (the catalogs' loaders; loading does nothing more).
    static const std::vector<std::string> &deferredLibraries();

    // Registers the catalog the name matches; false (and nothing changed) when it matches none.
    static bool initializeMessages(const std::string &localeName);

    // The catalog of exactly "en", "ja", "ru" or "zh_CN"; null for any other name.
    static const MessageLookup *findExact(const std::string &localeName);
    // The catalog that serves the name after locale matching; null when none does.
    static const MessageLookup *findGeneratedMessagesFor(const std::string &localeName);
    static bool messagesExistFor(const std::string &localeName);

    static std::optional<std::string> defaultLocale();
    static void setDefaultLocale(std::optional<std::string> localeName);
    // The default locale name in force for a lookup ("en_US" set when there is none).
    static std::string currentLocale();

    // The text of a key in the current locale. With an English default and a key it never gives
    // none; without a default (plural texts) it gives none when no catalog has the key. An empty
    // or missing key looks the default itself up.
    static std::optional<std::string> lookup(const std::optional<std::string> &englishDefault,
                                             const std::optional<std::string> &key,
                                             const MessageArgument &argument = {});

    // Test view of the state.
    static bool isInitialized();
    static std::vector<std::string> registeredNames();
    // Back to the state before the first load (tests that check that state only).
    static void resetForTests();

private:
    static void registerName(const std::string &localeName);
};
