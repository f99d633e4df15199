/*
 * Each function gives back the error to show, or nullopt for an accepted text; addDialogField
 * chains a field's own validator with notEmpty, while unique stands alone.
 */
#include "widgets/field_validators.h"

#include <algorithm>

#include "l10n/app_localizations.h"

namespace FieldValidators {

std::optional<std::string> notEmpty(const std::string &text, const std::string &label)
{
    if (text.empty())
        return appLocalizations().emptyTip(label);
    return std::nullopt;
}

std::optional<std::string> unique(const std::string &text, const std::vector<std::string> &existing,
                                  const std::optional<std::string> &editing, const std::string &label)
{
    // Tested before the search, which would otherwise find the edited text itself: "a" saved again
    // as "a" passes.
    if (editing && text == *editing)
        return std::nullopt;
    if (std::find(existing.begin(), existing.end(), text) == existing.end())
        return std::nullopt;
    return appLocalizations().existsTip(label);
}

std::optional<std::string> addDialogField(const std::string &text, const FieldValidator &own,
                                          const std::string &kindLabel)
{
    // Calling an empty std::function throws, so a field without a validator goes straight to the
    // empty check.
    if (own) {
        if (auto error = own(text))
            return error;
    }
    return notEmpty(text, kindLabel);
}

} // namespace FieldValidators
