/*
 * Splits one editor line into tokens with hand-written scanners for YAML, JSON and JavaScript,
 * chosen by tokenizeLine. Tokens come out from left to right without overlap, and text that fits
 * no class gets none. Only JavaScript hands state to the next line, for an open block comment or
 * template; the other languages reset it to Normal. The YAML scanner cuts off a key first and
 * passes the rest to yamlValue, which sends plain scalars on to yamlScalar for their class.
 */
#include "code_tokenizer.h"

#include <QRegularExpression>

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Empty ranges are dropped here, so callers need no check of their own, for example when an empty
// line lies inside a block comment.
void push(std::vector<CodeToken> &out, qsizetype start, qsizetype length, TokenKind kind)
{
    if (length > 0)
        out.push_back({int(start), int(length), kind});
}

bool isNumber(QStringView text)
{
    // Anchored at both ends, so the whole scalar has to match: `1_000`, `0xFF`, `-1.5e3` and `.5`
    // do, while `1.2.3` does not and ends up as a string. Static, so the pattern is built once and
    // not per scalar.
    static const QRegularExpression number(QStringLiteral(
        R"(^[-+]?(?:0x[0-9a-fA-F_]+|0o[0-7_]+|0b[01_]+|(?:\d[\d_]*)?\.?\d[\d_]*(?:[eE][-+]?\d+)?|\.inf|\.Inf|\.INF|\.nan|\.NaN|\.NAN)$)"));
    return number.match(text).hasMatch();
}

bool isYamlLiteral(QStringView text)
{
    // The comparison is exact in case: `yes` is a literal, but `Yes` and `ON` are not listed and
    // are coloured as strings.
    static const QStringList literals = {QStringLiteral("true"),  QStringLiteral("false"), QStringLiteral("True"),
                                         QStringLiteral("False"), QStringLiteral("TRUE"),  QStringLiteral("FALSE"),
                                         QStringLiteral("null"),  QStringLiteral("Null"),  QStringLiteral("NULL"),
                                         QStringLiteral("~"),     QStringLiteral("yes"),   QStringLiteral("no"),
                                         QStringLiteral("on"),    QStringLiteral("off")};
    for (const QString &l : literals)
        if (text == l)
            return true;
    return false;
}

// End of a quoted string starting at `i` (the quote), past the closing quote or at the line end.
qsizetype quotedEnd(QStringView line, qsizetype i)
{
    const QChar quote = line[i];
    qsizetype j = i + 1;
    while (j < line.size()) {
        if (quote == u'\'' && line[j] == u'\'') {
            if (j + 1 < line.size() && line[j + 1] == u'\'') { // '' is an escaped quote in YAML
                j += 2;
                continue;
            }
            return j + 1;
        }
        // Outside single quotes a backslash takes the next character with it, so `"a\"b"` is one
        // string. When the backslash is the last character, j passes the end and the return after
        // the loop still gives line.size().
        if (quote != u'\'' && line[j] == u'\\') {
            j += 2;
            continue;
        }
        if (line[j] == quote)
            return j + 1;
        ++j;
    }
    return line.size();
}

qsizetype skipSpaces(QStringView line, qsizetype i)
{
    while (i < line.size() && isSpace(line[i]))
        ++i;
    return i;
}

// A plain YAML scalar (or flow item) from start to end, trailing blanks excluded.
void yamlScalar(std::vector<CodeToken> &out, QStringView line, qsizetype start, qsizetype end)
{
    while (end > start && isSpace(line[end - 1]))
        --end;
    if (end <= start)
        return;
    // The first character is looked at before the content for anchors, aliases and tags, so `&a`
    // is a symbol and `!a` takes the number colour whatever follows. The block marks `|` and `>`
    // are tested by first character too, which covers forms such as `|-`.
    const QStringView text = line.mid(start, end - start);
    if (text[0] == u'&' || text[0] == u'*')
        push(out, start, end - start, TokenKind::Symbol);
    else if (text[0] == u'!')
        push(out, start, end - start, TokenKind::Number);
    else if (isNumber(text))
        push(out, start, end - start, TokenKind::Number);
    else if (isYamlLiteral(text))
        push(out, start, end - start, TokenKind::Literal);
    else if (text[0] == u'|' || text[0] == u'>')
        push(out, start, end - start, TokenKind::Keyword);
    else
        push(out, start, end - start, TokenKind::String);
}

// The value part of a YAML line from i on: quoted strings, flow collections, a comment.
void yamlValue(std::vector<CodeToken> &out, QStringView line, qsizetype i, bool inFlow)
{
    // Start of the plain scalar being collected, or -1 between items. closeItem emits and resets
    // it, so it can be called with nothing open.
    qsizetype itemStart = -1;
    auto closeItem = [&](qsizetype end) {
        if (itemStart >= 0)
            yamlScalar(out, line, itemStart, end);
        itemStart = -1;
    };
    while (i < line.size()) {
        const QChar c = line[i];
        // A '#' starts a comment only at the line start or after a blank: `a#b` stays one scalar,
        // while `a #b` gives a string at 0 of length 1 and a comment from 2.
        if (c == u'#' && (i == 0 || isSpace(line[i - 1]))) {
            closeItem(i);
            push(out, i, line.size() - i, TokenKind::Comment);
            return;
        }
        if (itemStart < 0 && isSpace(c)) {
            ++i;
            continue;
        }
        // Quotes count only where an item begins, so the apostrophe in `it's` stays part of the
        // plain scalar.
        if (itemStart < 0 && (c == u'"' || c == u'\'')) {
            const qsizetype end = quotedEnd(line, i);
            // A quoted key inside a flow map: "a": 1
            const qsizetype after = skipSpaces(line, end);
            push(out, i, end - i, inFlow && after < line.size() && line[after] == u':' ? TokenKind::Name : TokenKind::String);
            i = end;
            continue;
        }
        // From the first opening bracket the rest of the line is read as flow. No nesting depth is
        // kept and a closing bracket does not clear the flag; the comma, colon and closing bracket
        // rules below apply only once it is set.
        if (c == u'[' || c == u'{') {
            closeItem(i);
            inFlow = true;
            ++i;
            continue;
        }
        if (inFlow && (c == u']' || c == u'}' || c == u',')) {
            closeItem(i);
            ++i;
            continue;
        }
        // The colon must be followed by a blank, a comma or the line end to part key from value.
        // In `{a: b:c}` the first colon makes `a` a name, and the second stays inside the string
        // `b:c`.
        if (inFlow && c == u':' && (i + 1 >= line.size() || isSpace(line[i + 1]) || line[i + 1] == u',')) {
            // After a quoted key no item is open, since its name was pushed above, and the colon
            // is only stepped over.
            if (itemStart >= 0) {
                qsizetype end = i;
                while (end > itemStart && isSpace(line[end - 1]))
                    --end;
                push(out, itemStart, end - itemStart, TokenKind::Name);
            }
            itemStart = -1;
            ++i;
            continue;
        }
        if (itemStart < 0)
            itemStart = i;
        ++i;
    }
    // The line end closes a scalar still being collected; without this a last plain value would
    // get no token.
    closeItem(line.size());
}

std::vector<CodeToken> tokenizeYaml(QStringView line)
{
    std::vector<CodeToken> out;
    qsizetype i = skipSpaces(line, 0);
    if (i >= line.size())
        return out;
    if (line[i] == u'#') {
        push(out, i, line.size() - i, TokenKind::Comment);
        return out;
    }
    // Document markers count only at column 0; an indented `---` goes on as ordinary text. What
    // follows the marker is read as a value, without a key search.
    if (i == 0 && (line.startsWith(u"---") || line.startsWith(u"..."))) {
        push(out, 0, 3, TokenKind::Name);
        yamlValue(out, line, 3, false);
        return out;
    }
    // Sequence markers.
    while (i < line.size() && line[i] == u'-' && (i + 1 >= line.size() || isSpace(line[i + 1])))
        i = skipSpaces(line, i + 1);
    if (i >= line.size())
        return out;
    // A key: a quoted or plain scalar followed by ':' and a blank or the line end.
    qsizetype keyEnd = -1;
    if (line[i] == u'"' || line[i] == u'\'') {
        const qsizetype end = quotedEnd(line, i);
        const qsizetype after = skipSpaces(line, end);
        // `after` skips blanks between the closing quote and the colon, but keyEnd stays at the
        // quote so that the name token leaves them out.
        if (after < line.size() && line[after] == u':' && (after + 1 >= line.size() || isSpace(line[after + 1])))
            keyEnd = end;
        if (keyEnd >= 0) {
            push(out, i, keyEnd - i, TokenKind::Name);
            yamlValue(out, line, after + 1, false);
            return out;
        }
    } else if (line[i] != u'[' && line[i] != u'{' && line[i] != u'&' && line[i] != u'*' && line[i] != u'!' &&
               line[i] != u'|' && line[i] != u'>') {
        // The first colon followed by a blank or the line end wins, so `a:b: c` has the key `a:b`.
        // A comment ends the search before that, so `a #b: c` has no key.
        for (qsizetype j = i; j < line.size(); ++j) {
            if (line[j] == u'#' && j > 0 && isSpace(line[j - 1]))
                break;
            if (line[j] == u':' && (j + 1 >= line.size() || isSpace(line[j + 1]))) {
                keyEnd = j;
                break;
            }
        }
        if (keyEnd >= 0) {
            qsizetype end = keyEnd;
            while (end > i && isSpace(line[end - 1]))
                --end;
            push(out, i, end - i, TokenKind::Name);
            yamlValue(out, line, keyEnd + 1, false);
            return out;
        }
    }
    // Reached when no key was found. Lines that open with a bracket, anchor, alias, tag or block
    // mark skip the key search, so `{a: 1}` is not cut at its inner colon but read as flow from
    // its bracket.
    yamlValue(out, line, i, false);
    return out;
}

std::vector<CodeToken> tokenizeJson(QStringView line)
{
    std::vector<CodeToken> out;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'"') {
            const qsizetype end = quotedEnd(line, i);
            const qsizetype after = skipSpaces(line, end);
            // A string is a key when a colon follows on the same line, blanks allowed, as in `"a"
            // : 1`. With the colon on the next line it counts as a value, because JSON carries no
            // state.
            push(out, i, end - i, after < line.size() && line[after] == u':' ? TokenKind::Name : TokenKind::String);
            i = end;
        } else if (c == u'-' || c.isDigit()) {
            // The run is collected loosely and not checked for form: `1.5e-3` is one token, and so
            // is `1-2`.
            qsizetype j = i + 1;
            while (j < line.size() && (line[j].isDigit() || line[j] == u'.' || line[j] == u'e' || line[j] == u'E' ||
                                       line[j] == u'+' || line[j] == u'-'))
                ++j;
            push(out, i, j - i, TokenKind::Number);
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < line.size() && line[j].isLetter())
                ++j;
            // The whole word is compared and then stepped over, so `nullable` gets no token
            // instead of a literal for its first four letters.
            const QStringView word = line.mid(i, j - i);
            if (word == u"true" || word == u"false" || word == u"null")
                push(out, i, j - i, TokenKind::Literal);
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

bool isJsKeyword(QStringView word)
{
    // Words that are reserved only in some places, such as `of`, `from` and `async`, are listed
    // too and are coloured wherever they stand as whole words.
    static const QStringList keywords = {
        QStringLiteral("async"),    QStringLiteral("await"),      QStringLiteral("break"),  QStringLiteral("case"),
        QStringLiteral("catch"),    QStringLiteral("class"),      QStringLiteral("const"),  QStringLiteral("continue"),
        QStringLiteral("debugger"), QStringLiteral("default"),    QStringLiteral("delete"), QStringLiteral("do"),
        QStringLiteral("else"),     QStringLiteral("export"),     QStringLiteral("extends"), QStringLiteral("finally"),
        QStringLiteral("for"),      QStringLiteral("from"),       QStringLiteral("function"), QStringLiteral("if"),
        QStringLiteral("import"),   QStringLiteral("in"),         QStringLiteral("instanceof"), QStringLiteral("let"),
        QStringLiteral("new"),      QStringLiteral("of"),         QStringLiteral("return"), QStringLiteral("static"),
        QStringLiteral("super"),    QStringLiteral("switch"),     QStringLiteral("throw"),  QStringLiteral("try"),
        QStringLiteral("typeof"),   QStringLiteral("var"),        QStringLiteral("void"),   QStringLiteral("while"),
        QStringLiteral("with"),     QStringLiteral("yield")};
    for (const QString &k : keywords)
        if (word == k)
            return true;
    return false;
}

std::vector<CodeToken> tokenizeJs(QStringView line, int &state)
{
    std::vector<CodeToken> out;
    qsizetype i = 0;
    if (state == CodeLineState::JsBlockComment) {
        const qsizetype end = line.indexOf(u"*/");
        if (end < 0) {
            push(out, 0, line.size(), TokenKind::Comment);
            return out;
        }
        push(out, 0, end + 2, TokenKind::Comment);
        i = end + 2;
        state = CodeLineState::Normal;
    } else if (state == CodeLineState::JsTemplate) {
        qsizetype j = 0;
        // An escaped backtick is stepped over in a jump of two, which can carry j past the end;
        // hence the test with >= below. Substitutions are not parsed and keep the string colour.
        while (j < line.size() && line[j] != u'`')
            j += line[j] == u'\\' ? 2 : 1;
        if (j >= line.size()) {
            push(out, 0, line.size(), TokenKind::String);
            return out;
        }
        push(out, 0, j + 1, TokenKind::String);
        i = j + 1;
        state = CodeLineState::Normal;
    }
    // Set by `function` or `class` so that the next word is coloured as the declared name. Blanks
    // keep it and other plain characters clear it: in `function (x)` the bracket does, so x is not
    // taken for a name. It is local, so a name on the next line is not recognised.
    bool afterFunction = false;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
            push(out, i, line.size() - i, TokenKind::Comment);
            return out;
        }
        if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'*') {
            const qsizetype end = line.indexOf(u"*/", i + 2);
            if (end < 0) {
                push(out, i, line.size() - i, TokenKind::Comment);
                state = CodeLineState::JsBlockComment;
                return out;
            }
            push(out, i, end + 2 - i, TokenKind::Comment);
            i = end + 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            const qsizetype end = quotedEnd(line, i);
            push(out, i, end - i, TokenKind::String);
            i = end;
            continue;
        }
        if (c == u'`') {
            qsizetype j = i + 1;
            while (j < line.size() && line[j] != u'`')
                j += line[j] == u'\\' ? 2 : 1;
            // The template goes on past this line: the rest is coloured as a string, and the state
            // makes the next call resume in the branch at the top.
            if (j >= line.size()) {
                push(out, i, line.size() - i, TokenKind::String);
                state = CodeLineState::JsTemplate;
                return out;
            }
            push(out, i, j + 1 - i, TokenKind::String);
            i = j + 1;
            continue;
        }
        // Letters are part of the run, so `0xFF` and `10n` are single tokens. A digit inside a
        // name such as `a1` does not get here, because the identifier branch takes the name whole.
        if (c.isDigit() || (c == u'.' && i + 1 < line.size() && line[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < line.size() && (line[j].isLetterOrNumber() || line[j] == u'.' || line[j] == u'_'))
                ++j;
            push(out, i, j - i, TokenKind::Number);
            i = j;
            continue;
        }
        if (isIdentStart(c)) {
            qsizetype j = i + 1;
            while (j < line.size() && isIdentPart(line[j]))
                ++j;
            const QStringView word = line.mid(i, j - i);
            if (afterFunction) {
                push(out, i, j - i, TokenKind::Symbol);
                afterFunction = false;
            } else if (word == u"true" || word == u"false" || word == u"null" || word == u"undefined" ||
                       word == u"NaN" || word == u"Infinity") {
                push(out, i, j - i, TokenKind::Literal);
            } else if (word == u"this") {
                push(out, i, j - i, TokenKind::Name);
            } else if (isJsKeyword(word)) {
                push(out, i, j - i, TokenKind::Keyword);
                afterFunction = word == u"function" || word == u"class";
            }
            // Ordinary names leave no token, but i still moves past the whole word, so a keyword
            // inside a longer name is not seen.
            i = j;
            continue;
        }
        if (!isSpace(c))
            afterFunction = false;
        ++i;
    }
    return out;
}

} // namespace

std::optional<CodeLanguage> codeLanguageFromId(const QString &id)
{
    if (id == QLatin1String("yaml"))
        return CodeLanguage::Yaml;
    // Both spellings are accepted; apart from that the ids are matched with exact case.
    if (id == QLatin1String("javascript") || id == QLatin1String("javaScript"))
        return CodeLanguage::JavaScript;
    if (id == QLatin1String("json"))
        return CodeLanguage::Json;
    return std::nullopt;
}

CodeLanguage firstCodeLanguage(const QStringList &ids)
{
    // Unknown ids are passed over, not treated as an end: a list of "x" and "json" gives Json.
    for (const QString &id : ids)
        if (auto language = codeLanguageFromId(id))
            return *language;
    return CodeLanguage::Plain;
}

bool carriesLineState(CodeLanguage language) { return language == CodeLanguage::JavaScript; }

std::vector<CodeToken> tokenizeLine(CodeLanguage language, QStringView line, int &state)
{
    switch (language) {
    case CodeLanguage::Yaml:
        // Overwrites a state left from JavaScript, so it does not linger on a line that is now
        // read as another language.
        state = CodeLineState::Normal;
        return tokenizeYaml(line);
    case CodeLanguage::Json:
        state = CodeLineState::Normal;
        return tokenizeJson(line);
    case CodeLanguage::JavaScript:
        // tokenizeJs writes the state only when it enters or leaves a comment or template. Other
        // values pass through unchanged, so the caller must set it before the first line.
        return tokenizeJs(line, state);
    case CodeLanguage::Plain:
        break;
    }
    state = CodeLineState::Normal;
    return {};
}
