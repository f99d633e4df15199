/*
 * Hands the text to EmojiText::markup and returns the result unchanged.
 */
#include "widgets/qml/emoji_spans.h"

#include "widgets/emoji_text.h"

QString EmojiSpans::markup(const QString &text) const { return EmojiText::markup(text); }
