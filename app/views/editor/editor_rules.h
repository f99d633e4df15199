#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "code_tokenizer.h"

class QTextBlock;

// The small decisions of the code editor page, apart from any screen.
namespace EditorRules {

// The title field holds at most this many characters; longer input is cut off.
constexpr int kTitleMaxLength = 20;
// The find bar's height on the mobile layout (two rows) and otherwise, each with its 8-pixel gap.
constexpr int kFindPanelMobileHeight = 112;
constexpr int kFindPanelDesktopHeight = 60;
// The fold-marker column's width.
constexpr int kFoldColumnWidth = 20;

// The save icon is enabled once the title or the text differs from what the page was opened with
// (exact comparison, so changing a text back disables it again).
bool saveEnabled(const QString &initialTitle, const QString &initialText, const QString &title, const QString &text);

// Entries of the selection menu, in order ("copy", "paste", "cut", "selectAll").
QStringList selectionMenuEntries(bool hasSelection, bool allSelected, bool readOnly);

// The find bar's counter: "3/12", or the empty string for "no result" (the page shows its text).
QString findCounter(int currentIndex, int matchCount);

// Whether a line opens a block that the fold column marks: for YAML a line followed by a more
// indented one (its next non-blank line), for JSON and JavaScript a line ending in an opening
// bracket.
bool opensFold(CodeLanguage language, QStringView line, QStringView nextNonBlankLine);
bool opensFold(CodeLanguage language, const QTextBlock &block);

// The last line a fold opened by `block` hides (its block number), or -1 when it hides none: for
// YAML the following lines up to the last one indented deeper than the opening line (blank lines
// between them included), for JSON and JavaScript the lines up to the one that closes the
// opening bracket (that line stays shown).
int foldEnd(CodeLanguage language, const QTextBlock &block);

// Editor import of a file: strict UTF-8, nothing when the bytes are not valid UTF-8.
std::optional<QString> decodeStrictUtf8(const QByteArray &bytes);

} // namespace EditorRules
