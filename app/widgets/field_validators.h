#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/view_records.h"

// Validators of the editing dialogs: a validator takes the entered text and gives the error text
// shown under the field, or none when the text is acceptable.
using FieldValidator = std::function<std::optional<std::string>(const std::string &)>;

// A field of the add dialog is the input dialog's `Field` (models/view_records.h): its label,
// initial text and optional validator.

namespace FieldValidators {

// "<label> cannot be empty" for an empty text.
std::optional<std::string> notEmpty(const std::string &text, const std::string &label);
// A text already among `existing` is refused ("Current <label> already exists"), except the text
// being edited. Equality is exact: case and spaces count.
std::optional<std::string> unique(const std::string &text, const std::vector<std::string> &existing,
                                  const std::optional<std::string> &editing, const std::string &label);
// The add dialog's check of one field: the field's own validator first (its error wins), then
// the empty check with the field's kind label ("Key" or "Value").
std::optional<std::string> addDialogField(const std::string &text, const FieldValidator &own,
                                          const std::string &kindLabel);

} // namespace FieldValidators
