// The tokenisers on the lines that decide how a document reads: keys against values, comments
// against a '#' inside a value, quoted strings, flow collections, multi-line JavaScript comments.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include "views/editor/qml/code_highlighter.h"
#include "views/editor/code_tokenizer.h"

namespace {

struct Span
{
    QString text;
    TokenKind kind;
    bool operator==(const Span &) const = default;
};

std::vector<Span> spans(CodeLanguage language, const QString &line, int &state)
{
    std::vector<Span> out;
    for (const CodeToken &t : tokenizeLine(language, line, state))
        out.push_back({line.mid(t.start, t.length), t.kind});
    return out;
}

std::vector<Span> spans(CodeLanguage language, const QString &line)
{
    int state = CodeLineState::Normal;
    return spans(language, line, state);
}

void PrintTo(const Span &s, std::ostream *os) { *os << s.text.toStdString() << ":" << int(s.kind); }

using K = TokenKind;

} // namespace

TEST(CodeTokenizer, YamlLines)
{
    struct Case
    {
        const char *line;
        std::vector<Span> expected;
    };
    const std::vector<Case> cases = {
        {"mixed-port: 7890", {{"mixed-port", K::Name}, {"7890", K::Number}}},
        {"  name: \"HK # 01\"  # fastest", {{"name", K::Name}, {"\"HK # 01\"", K::String}, {"# fastest", K::Comment}}},
        {"allow-lan: true", {{"allow-lan", K::Name}, {"true", K::Literal}}},
        {"# top comment", {{"# top comment", K::Comment}}},
        {"- DOMAIN-SUFFIX,google.com,Proxy", {{"DOMAIN-SUFFIX,google.com,Proxy", K::String}}},
        {"  - {name: a, port: 443}", {{"name", K::Name}, {"a", K::String}, {"port", K::Name}, {"443", K::Number}}},
        {"url: http://a.b/c#frag", {{"url", K::Name}, {"http://a.b/c#frag", K::String}}},
        {"base: &b {x: 1}", {{"base", K::Name}, {"&b", K::Symbol}, {"x", K::Name}, {"1", K::Number}}},
        {"---", {{"---", K::Name}}},
        {"'quoted key': ~", {{"'quoted key'", K::Name}, {"~", K::Literal}}},
        {"proxies:", {{"proxies", K::Name}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spans(CodeLanguage::Yaml, QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST(CodeTokenizer, JsonAndJavaScriptLines)
{
    EXPECT_EQ(spans(CodeLanguage::Json, QStringLiteral(R"(  "port": 7890, "tls": false, "sni": "a:b")")),
              (std::vector<Span>{{"\"port\"", K::Name}, {"7890", K::Number}, {"\"tls\"", K::Name},
                                 {"false", K::Literal}, {"\"sni\"", K::Name}, {"\"a:b\"", K::String}}));
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("const main = (config) => { // entry")),
              (std::vector<Span>{{"const", K::Keyword}, {"// entry", K::Comment}}));
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("function rename(p) { return 'x' + 1.5; }")),
              (std::vector<Span>{{"function", K::Keyword}, {"rename", K::Symbol}, {"return", K::Keyword},
                                 {"'x'", K::String}, {"1.5", K::Number}}));

    // A block comment and a template literal carry over line ends and end where they close.
    int state = CodeLineState::Normal;
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("let a = 1; /* start"), state),
              (std::vector<Span>{{"let", K::Keyword}, {"1", K::Number}, {"/* start", K::Comment}}));
    EXPECT_EQ(state, CodeLineState::JsBlockComment);
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("still const"), state),
              (std::vector<Span>{{"still const", K::Comment}}));
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("end */ return null"), state),
              (std::vector<Span>{{"end */", K::Comment}, {"return", K::Keyword}, {"null", K::Literal}}));
    EXPECT_EQ(state, CodeLineState::Normal);
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("const t = `a"), state).back(), (Span{"`a", K::String}));
    EXPECT_EQ(state, CodeLineState::JsTemplate);
    EXPECT_EQ(spans(CodeLanguage::JavaScript, QStringLiteral("b` + if"), state),
              (std::vector<Span>{{"b`", K::String}, {"if", K::Keyword}}));
}

TEST(CodeHighlighter, ColoursADocumentAndFollowsAnEditThatOpensAComment)
{
    QTextDocument doc;
    doc.documentLayout(); // as in the editor: a laid-out document reports its changes
    CodeHighlighter highlighter;
    highlighter.setLanguage(CodeLanguage::JavaScript);
    highlighter.setDocument(&doc);
    doc.setPlainText(QStringLiteral("const a = 1;\nreturn a;\n"));

    auto colourAt = [&](int blockNumber, int column) -> QColor {
        const QTextBlock block = doc.findBlockByNumber(blockNumber);
        for (const QTextLayout::FormatRange &r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                return r.format.foreground().color();
        return CodePalette::kText;
    };
    // Coloured as the text went in, without waiting for the event loop.
    EXPECT_EQ(colourAt(0, 0), CodePalette::kKeyword);
    EXPECT_EQ(colourAt(1, 0), CodePalette::kKeyword);

    // Opening a block comment on the first line turns the next line grey.
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" /*"));
    EXPECT_EQ(colourAt(1, 0), CodePalette::kComment);
    EXPECT_TRUE(doc.findBlockByNumber(1).layout()->formats().front().format.fontItalic());
}
