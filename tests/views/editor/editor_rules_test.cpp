// The editor's rules that are not a matter of drawing: the find view-model over a real document,
// the selection menu's entries, the fold markers, strict UTF-8 for imported files.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

#include "views/editor/editor_rules.h"
#include "views/editor/qml/find_view_model.h"

// Exercises the editor's rules without a window. The find test is one long sequence on a single
// document: pattern, case and expression settings carry over from step to step, so moving a step
// changes the counts after it. The other tests call EditorRules functions, which take their whole
// input as arguments and can be checked row by row.
TEST(FindViewModel, CountsStepsAndFollowsOptionsAndEdits)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Name: a\nname: b\nrename: c\nNAME: d"));
    FindViewModel find;
    find.setDocument(&doc);
    find.setPattern(QStringLiteral("name"));
    EXPECT_FALSE(find.hasResult()) << "nothing is searched while find mode is off";

    find.open();
    EXPECT_EQ(find.matchCount(), 4);
    EXPECT_EQ(find.counter(), QStringLiteral("1/4"));
    // Attached after open, so only the three steps below are counted: 1 to 4, 4 to 1, 1 to 2.
    QSignalSpy moved(&find, &FindViewModel::currentMatchMoved);
    find.previous();
    EXPECT_EQ(find.counter(), QStringLiteral("4/4")) << "previous wraps to the last match";
    find.next();
    find.next();
    EXPECT_EQ(find.counter(), QStringLiteral("2/4"));
    ASSERT_EQ(moved.size(), 3);
    // The second match is the lower-case name on the second line, at offset 8, which is also what
    // the case-sensitive indexOf finds first.
    EXPECT_EQ(moved.last().at(0).toInt(), doc.toPlainText().indexOf(QStringLiteral("name")));

    find.toggleCaseSensitive();
    EXPECT_EQ(find.matchCount(), 2) << "name and the name inside rename";
    find.setPattern(QStringLiteral("^n\\w+"));
    EXPECT_EQ(find.matchCount(), 0) << "not an expression until .* is on";
    find.toggleRegex();
    // Case still counts here, so only the second line fits. It matches because ^ anchors at every
    // line start, not just at the start of the document.
    EXPECT_EQ(find.matchCount(), 1);
    find.toggleCaseSensitive();
    EXPECT_EQ(find.matchCount(), 3) << "Name, name and NAME start a line";

    find.setPattern(QStringLiteral("(unclosed"));
    EXPECT_FALSE(find.hasResult()) << "an invalid expression is no result";
    EXPECT_EQ(find.counter(), QString());

    find.setPattern(QStringLiteral("b"));
    EXPECT_EQ(find.matchCount(), 1);
    // A new cursor stands at position 0, so the text becomes "b Name: a" and the new match comes
    // before the old one.
    QTextCursor(&doc).insertText(QStringLiteral("b "));
    EXPECT_EQ(find.matchCount(), 2) << "an edit is searched again at once";

    // Expression mode is still on, and an empty expression would match at every position; an empty
    // pattern gives no result instead.
    find.setPattern(QString());
    EXPECT_FALSE(find.hasResult());
    find.close();
    EXPECT_FALSE(find.active());
}

TEST(EditorRules, SelectionMenuEntries)
{
    struct Case
    {
        bool selection, all, readOnly;
        QStringList entries;
    };
    // Lists compare in order, so each row fixes the menu's order too. Copy needs a selection,
    // paste an editable text, cut both; selectAll appears only while a selection leaves something
    // out.
    const Case cases[] = {
        {false, false, false, {"paste"}},
        {true, false, false, {"copy", "paste", "cut", "selectAll"}},
        {true, true, false, {"copy", "paste", "cut"}},
        {true, false, true, {"copy", "selectAll"}},
        {false, false, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorRules::selectionMenuEntries(c.selection, c.all, c.readOnly), c.entries)
            << c.selection << c.all << c.readOnly;
}

TEST(EditorRules, FoldMarkersAndStrictUtf8)
{
    EXPECT_TRUE(EditorRules::opensFold(CodeLanguage::Yaml, u"proxies:", u"  - name: a"));
    EXPECT_FALSE(EditorRules::opensFold(CodeLanguage::Yaml, u"port: 1", u"mode: rule"));
    // Deeper indentation on the next line is not enough: a comment line opens no fold.
    EXPECT_FALSE(EditorRules::opensFold(CodeLanguage::Yaml, u"# note", u"  indented"));
    // Here the opening bracket at the end of the line decides, so the next line can be empty.
    EXPECT_TRUE(EditorRules::opensFold(CodeLanguage::JavaScript, u"const main = (config) => {", {}));
    EXPECT_TRUE(EditorRules::opensFold(CodeLanguage::Json, u"  \"rules\": [", {}));
    EXPECT_FALSE(EditorRules::opensFold(CodeLanguage::Json, u"  \"a\": 1,", {}));

    // The look-ahead skips blank lines inside the document.
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("dns:\n\n  enable: true\nmode: rule"));
    EXPECT_TRUE(EditorRules::opensFold(CodeLanguage::Yaml, doc.findBlockByNumber(0)));
    EXPECT_FALSE(EditorRules::opensFold(CodeLanguage::Yaml, doc.findBlockByNumber(2)));

    EXPECT_EQ(EditorRules::decodeStrictUtf8(QByteArray("caf\xc3\xa9")), QString::fromUtf8("café"));
    // The byte 0xff never occurs in UTF-8. One bad byte rejects the whole input rather than
    // yielding a replacement character.
    EXPECT_EQ(EditorRules::decodeStrictUtf8(QByteArray("bad \xff byte")), std::nullopt);
    // The arguments are two pairs of title and text; a different title alone is enough to enable
    // saving.
    EXPECT_TRUE(EditorRules::saveEnabled(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("t2"), QStringLiteral("x")));
    EXPECT_FALSE(EditorRules::saveEnabled(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("x")));
}
