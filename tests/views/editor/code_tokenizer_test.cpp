// The tokenisers on the lines that decide how a document reads: keys against values, comments
// against a '#' inside a value, quoted strings, flow collections, multi-line JavaScript comments.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include "views/editor/code_tokenizer.h"
#include "views/editor/qml/code_highlighter.h"
#include "views/editor/qml/editor_document_view_model.h"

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

    // A line is coloured when it is asked for, as the editor's layout asks before laying it out.
    auto colourAt = [&](int blockNumber, int column) -> QColor {
        const QTextBlock block = doc.findBlockByNumber(blockNumber);
        highlighter.colour(block);
        for (const QTextLayout::FormatRange &r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                return r.format.foreground().color();
        return CodePalette::kText;
    };
    // Coloured without waiting for the event loop.
    EXPECT_EQ(colourAt(0, 0), CodePalette::kKeyword);
    EXPECT_EQ(colourAt(1, 0), CodePalette::kKeyword);

    // Opening a block comment on the first line turns the next line grey.
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" /*"));
    EXPECT_EQ(colourAt(1, 0), CodePalette::kComment);
    EXPECT_TRUE(doc.findBlockByNumber(1).layout()->formats().front().format.fontItalic());
}

namespace {

// The editor's own document: lines are coloured by its layout when they are laid out.
struct EditorText
{
    EditorDocumentViewModel model;

    EditorText(const char *language, const QString &text)
    {
        model.setTextWidth(600);
        model.setLanguages({QString::fromLatin1(language)});
        model.load(text);
    }
    QTextBlock block(int number) { return model.document()->findBlockByNumber(number); }
    bool laidOut(int number) { return block(number).layout()->lineCount() > 0; }
    // What the line shows at a column: laid out first, as the view does before painting it.
    QColor shown(int number, int column)
    {
        const QTextBlock b = block(number);
        model.layout().blockRect(b);
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                return r.format.foreground().color();
        return CodePalette::kText;
    }
    void edit(int position, int removed, const QString &inserted)
    {
        QTextCursor cursor(model.document());
        cursor.setPosition(position);
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
    }
};

} // namespace

// Opening a long document colours no line but those laid out; a line far down is coloured when
// it is laid out, without the lines before it when the language carries no state across lines,
// and after them (walking from the last coloured one) when it does.
TEST(CodeHighlighter, ALineIsColouredWhenItIsLaidOut)
{
    QString yaml;
    for (int i = 0; i < 5000; ++i)
        yaml += QStringLiteral("  - name: \"node %1\"\n").arg(i);
    EditorText big("yaml", yaml);
    EXPECT_FALSE(CodeHighlighter::coloured(big.block(4000)));
    EXPECT_TRUE(big.block(4000).layout()->formats().isEmpty()) << "loading colours nothing";
    EXPECT_EQ(big.shown(4000, 4), CodePalette::kName);
    EXPECT_EQ(big.shown(4000, 10), CodePalette::kString);
    EXPECT_FALSE(CodeHighlighter::coloured(big.block(3999))) << "the lines before a YAML line are left alone";
    EXPECT_FALSE(big.laidOut(3999));

    EditorText js("javascript", QStringLiteral("let a = 1; /* open\nx\ny\nconst z = 2;\nend */ return z;"));
    EXPECT_EQ(js.shown(3, 0), CodePalette::kComment) << "the comment opened three lines above";
    EXPECT_TRUE(CodeHighlighter::coloured(js.block(1)));
    EXPECT_FALSE(js.laidOut(1)) << "lines coloured on the way are laid out when they are seen";
    EXPECT_EQ(js.shown(4, 7), CodePalette::kKeyword) << "return after the comment closed";
    EXPECT_EQ(js.shown(1, 0), CodePalette::kComment);
}

// An edit re-colours the coloured lines after it whose incoming state it changed and leaves
// uncoloured lines to pick up the new state when they are laid out: after each edit every line
// shows the colours of the same text opened afresh.
TEST(CodeHighlighter, AnEditRecoloursTheLinesWhoseStateItChanged)
{
    const QString lines = QStringLiteral("let a = 1;\nconst b = 2;\n/* note */ let c;\nreturn b;\nvar d;");
    const QString open = QStringLiteral("x\n/* y\nz\nconst q;");
    const QString inside = QStringLiteral("x /*\ny\nz */ const q;\nreturn q;");
    struct Case
    {
        const char *name;
        QString text;
        int seen; // lines 0..seen are laid out before the edit
        int position;
        int removed;
        const char *inserted;
        std::vector<std::pair<int, QColor>> expected; // line -> colour at its first column
    };
    const QColor comment = CodePalette::kComment;
    const QColor keyword = CodePalette::kKeyword;
    const QColor plain = CodePalette::kText;
    const std::vector<Case> cases = {
        {"a comment opened above coloured lines", lines, 4, 10, 0, " /*", {{1, comment}, {2, comment}, {3, keyword}}},
        {"a closer removed", lines, 4, 32, 2, "", {{3, comment}, {4, comment}}},
        {"lines laid out later take the new state", lines, 1, 10, 0, " /*", {{1, comment}, {2, comment}, {3, keyword}}},
        {"a line break and the opener after it removed", open, 3, 1, 3, "", {{1, plain}, {2, keyword}}},
        {"a new line inside a comment", inside, 3, 4, 0, "\nw", {{1, comment}, {2, comment}, {3, comment}, {4, keyword}}},
    };
    for (const Case &c : cases) {
        EditorText js("javascript", c.text);
        for (int line = 0; line <= c.seen; ++line)
            js.shown(line, 0);
        js.edit(c.position, c.removed, QString::fromLatin1(c.inserted));
        for (const auto &[line, colour] : c.expected)
            EXPECT_EQ(js.shown(line, 0).name(), colour.name()) << c.name << ": line " << line;
        EditorText fresh("javascript", js.model.text());
        ASSERT_EQ(js.model.document()->blockCount(), fresh.model.document()->blockCount()) << c.name;
        for (int line = 0; line < fresh.model.document()->blockCount(); ++line) {
            fresh.shown(line, 0);
            js.shown(line, 0);
            EXPECT_EQ(js.block(line).layout()->formats(), fresh.block(line).layout()->formats())
                << c.name << ": line " << line << " " << js.block(line).text().toStdString();
        }
    }
}

// Another language takes every line's colours, laid out or not: each is coloured again, in the
// new language, when it is next laid out.
TEST(CodeHighlighter, AnotherLanguageRecoloursTheLinesSeenAndTheRest)
{
    EditorText text("yaml", QStringLiteral("const a: 1\nlet b: 2\nvar c: 3"));
    EXPECT_EQ(text.shown(0, 0), CodePalette::kName) << "a YAML key";
    text.model.setLanguages({QStringLiteral("javascript")});
    EXPECT_EQ(text.shown(0, 0), CodePalette::kKeyword);
    EXPECT_EQ(text.shown(2, 0), CodePalette::kKeyword);
}
