#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/utils.h"

class QObject;

// The message class: one accessor per message key, each giving its key's text in the current
// locale, or its English default (the English catalog's text) when the current locale has no
// catalog or its catalog lacks the key. Instances hold nothing: any instance gives the texts of
// the locale in force when a text is read.
//
// The accessors are generated from message_keys.txt. A key that is a C++ keyword takes a trailing
// underscore (delete_, auto_).
class AppLocalizations
{
public:
#define ORVANE_L10N_PLAIN(key, accessor) std::string accessor() const;
#define ORVANE_L10N_SITE(key, accessor) std::string accessor() const;
#define ORVANE_L10N_TEXT(key, accessor) std::string accessor(const std::string &argument) const;
#define ORVANE_L10N_COUNT(key, accessor) std::string accessor(long long count) const;
#include "l10n/message_keys.inc"
#undef ORVANE_L10N_PLAIN
#undef ORVANE_L10N_SITE
#undef ORVANE_L10N_TEXT
#undef ORVANE_L10N_COUNT

    // The text of a key computed at run time (an enumeration value's name, a locale's text form);
    // the key itself when the current catalog has no entry for it.
    std::string text(const std::string &key) const;

    // Turns the locale into a locale name, registers its catalog when it has one, makes the name
    // the default locale name and a new instance the current one. Completes before it returns.
    static std::shared_ptr<const AppLocalizations> load(const LocaleParts &locale);
    // The instance of the latest load; throws AppError before the first load.
    static const AppLocalizations &current();
    // The instance the nearest LocalizationScope above the object holds (QObject parents and
    // visual parents), or null; of() throws AppError instead of giving null.
    static const AppLocalizations *maybeOf(const QObject *context);
    static const AppLocalizations &of(const QObject *context);

    // The English default of a plain key, straight from the English catalog.
    static std::string englishText(const std::string &key);
};

// The localization for code without a screen context: bound at its first read to the current
// instance, never re-bound (instances hold nothing, so it always gives the latest locale's texts).
// Throws AppError before the first load.
const AppLocalizations &appLocalizations();
