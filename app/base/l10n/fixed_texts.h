#pragma once

// The fixed texts (fixed_texts.def): what the application says in Chinese in every locale, so
// they are not message keys. FixedText::<name> is the UTF-8 text; QML reads the same list as the
// singleton FixedTexts.
namespace FixedText {
#define ORVANE_FIXED_TEXT(name, text) inline constexpr char name[] = text;
#include "l10n/fixed_texts.def"
#undef ORVANE_FIXED_TEXT
} // namespace FixedText
