#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The grammars the code editor highlights. Plain text has no tokens.
enum class CodeLanguage { Plain, Yaml, JavaScript, Json };

// Language ids as the editor's callers name them ("yaml", "javascript", "json").
std::optional<CodeLanguage> codeLanguageFromId(const QString &id);
// The first language of a list of ids that is known, Plain when none is.
CodeLanguage firstCodeLanguage(const QStringList &ids);

// Token classes, one per colour of the palette.
enum class TokenKind {
    Comment,  // comments and quotes: grey, italic
    Keyword,  // purple
    String,   // green
    Number,   // numbers and types: brown
    Literal,  // true/false/null: cyan
    Symbol,   // anchors, aliases, function names: blue
    Name,     // keys and document markers: red
};

struct CodeToken
{
    int start = 0;
    int length = 0;
    TokenKind kind = TokenKind::Comment;
    bool operator==(const CodeToken &) const = default;
};

// Line state carried from one line to the next (what a QSyntaxHighlighter keeps as block state).
namespace CodeLineState {
constexpr int Normal = 0;
constexpr int JsBlockComment = 1;
constexpr int JsTemplate = 2;
} // namespace CodeLineState

// Whether a line of the language can end in another state than Normal, so that how a line reads
// depends on the lines before it.
bool carriesLineState(CodeLanguage language);

// Splits one line into tokens. `state` is the previous line's end state on entry and this line's
// end state on return (a line-oriented scan: no look-back beyond the line, so a keystroke
// re-highlights one line unless it opens or closes a multi-line comment or template).
std::vector<CodeToken> tokenizeLine(CodeLanguage language, QStringView line, int &state);
