#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "plural_rules.h"

// The one argument a message function takes: a text or a count.
using MessageArgument = std::variant<std::monostate, std::string, double>;

// One catalog entry: a simple message (one fixed text) or a message function that puts its
// argument into the form its plural forms choose.
class MessageEntry
{
public:
    static MessageEntry simple(std::string text);
    static MessageEntry function(std::map<PluralCategory, std::string> forms);

    bool isFunction() const { return m_function; }
    const std::map<PluralCategory, std::string> &forms() const { return m_forms; }

    // A simple message ignores the argument; a function without an argument fills in nothing.
    std::string evaluate(const MessageArgument &argument, const std::string &localeName) const;

private:
    bool m_function = false;
    std::map<PluralCategory, std::string> m_forms;
};

// The catalog of one locale: message key -> entry, read from the JSON resource compiled into the
// application the first time the catalog is asked for, and kept for the rest of the process.
// A string value is a simple message; an object maps plural categories ("one", "few", "other",
// ...; "other" always) to forms in which "{name}" stands for the argument.
class MessageLookup
{
public:
    // The catalogs that exist, in the order the program offers them.
    static const std::vector<std::string> &localeNames();
    // The catalog of exactly one of the locale names above, built on first use; null otherwise.
    static const MessageLookup *catalog(const std::string &localeName);
    // Whether that catalog was built already (tests of the build-on-first-use rule).
    static bool isBuilt(const std::string &localeName);

    const std::string &localeName() const { return m_localeName; }
    std::size_t size() const { return m_messages.size(); }
    const MessageEntry *find(const std::string &key) const;
    const std::map<std::string, MessageEntry> &messages() const { return m_messages; }
    // The keys of the message functions in the order they are numbered (alphabetical): m0, m1, ...
    std::vector<std::string> functionKeys() const;

    // Parses a catalog document; throws AppError naming the key of a malformed entry.
    static std::unique_ptr<MessageLookup> fromJson(const std::string &localeName, const std::string &json);

private:
    std::string m_localeName;
    std::map<std::string, MessageEntry> m_messages;
};
