/*
 * Separates emoji from ordinary text so each can have its own font. split walks the code points,
 * deciding each from its neighbours and from whether the previous one was emoji, and merges equal
 * neighbours into runs; markup then turns the runs into rich text.
 */
#include "widgets/emoji_text.h"

namespace EmojiText {

namespace {

bool isPictograph(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 ||
           c == 0x2139 || (c >= 0x2194 && c <= 0x21AA) || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

// Code points that continue an emoji: joiner, variation selectors, skin tones, keycap, tags.
bool isContinuation(char32_t c)
{
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E || (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x20E3 ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// Plain digits are text; split treats them as emoji only when a keycap mark follows.
bool isKeycapBase(char32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

} // namespace

std::vector<Run> split(const QString &text)
{
    // With UTF-32 an emoji outside the basic plane is one element, not a surrogate pair.
    const std::u32string cps = text.toStdU32String();
    std::vector<Run> runs;
    auto append = [&](char32_t c, bool emoji) {
        if (runs.empty() || runs.back().emoji != emoji)
            runs.push_back({{}, emoji});
        runs.back().text += QString::fromStdU32String(std::u32string(1, c));
    };
    bool inEmoji = false;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        // Accepts the mark U+20E3 directly or after U+FE0F. In "1" U+FE0F U+20E3 the digit opens
        // the emoji run and the other two continue it.
        const bool keycap = isKeycapBase(c) && i + 1 < cps.size() &&
                            (cps[i + 1] == 0x20E3 || (cps[i + 1] == 0xFE0F && i + 2 < cps.size() && cps[i + 2] == 0x20E3));
        // Whatever a joiner links to an emoji stays in the same run, so the font can draw the
        // sequence as one glyph.
        const bool afterJoiner = i > 0 && cps[i - 1] == 0x200D && inEmoji;
        bool emoji = isPictograph(c) || keycap || (inEmoji && isContinuation(c)) || afterJoiner;
        // A plain symbol followed only by the text presentation selector stays text.
        if (emoji && !keycap && i + 1 < cps.size() && cps[i + 1] == 0xFE0E)
            emoji = false;
        inEmoji = emoji;
        append(c, emoji);
    }
    return runs;
}

QString markup(const QString &text)
{
    QString out;
    for (const auto &run : split(text)) {
        // Both branches escape the text, so a typed "<" is displayed and not read as a tag.
        if (run.emoji)
            out += QStringLiteral("<font face=\"Twemoji\">") + run.text.toHtmlEscaped() + QStringLiteral("</font>");
        else
            out += run.text.toHtmlEscaped();
    }
    return out;
}

} // namespace EmojiText
