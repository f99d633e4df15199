#pragma once

#include <QString>
#include <vector>

// Splits a text into runs of emoji (single pictographs, keycaps, modifier, flag and joiner
// sequences) and runs of other text, so emoji can be drawn with the emoji font.
namespace EmojiText {

struct Run
{
    QString text;
    bool emoji = false;
    friend bool operator==(const Run &, const Run &) = default;
};

std::vector<Run> split(const QString &text);
// Styled text: other runs escaped, emoji runs in the "Twemoji" family.
QString markup(const QString &text);

} // namespace EmojiText
