/*
 * Derives the name's styled markup afresh on each read.
 */
#include "proxy_card_fields.h"

#include "widgets/emoji_text.h"

QString ProxyCardFields::nameMarkup() const
{
    return EmojiText::markup(m_name);
}
