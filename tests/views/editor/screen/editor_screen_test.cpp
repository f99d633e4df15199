// The code editor page as a user meets it, in a real window: a YAML document in colour with its
// line numbers, find with its options, an import undone in one step, the 20-character title, the
// save icon's rule, and the guarded leave.
#include <QQuickItem>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "l10n/app_localizations.h"
#include "plugins/recording_picker.h"
#include "screen_kit.h"
#include "support/qt_printers.h"
#include "theme/qml/theme.h"
#include "views/editor/qml/code_highlighter.h"
#include "views/editor/qml/editor_document_view_model.h"
#include "widgets/qml/base_navigator.h"

namespace {

const QByteArray kHost = R"(
import QtQuick
import Orvane.Widgets
import Orvane.Editor
Item {
    id: root
    property var editor: null
    property var popCalls: []
    property var saveCalls: []
    property var popAnswer: false
    property alias nav: nav
    property Component editorPage: Component {
        EditorPage { Component.onCompleted: root.editor = this }
    }
    function open(props) { nav.push(editorPage, props) }
    function openEditable(props) {
        props.onSave = (page, title, text) => { root.saveCalls = root.saveCalls.concat([[title, text]]) }
        props.onPop = (page, title, text) => { root.popCalls = root.popCalls.concat([[title, text]]); return root.popAnswer }
        nav.push(editorPage, props)
    }
    function openWithPromise(props) {
        props.onSave = (page, title, text) => {}
        props.onPop = (page, title, text) => new Promise(resolve => { root.resolvePop = resolve })
        nav.push(editorPage, props)
    }
    property var resolvePop: null
    BaseNavigator {
        id: nav
        objectName: "navigator"
        anchors.fill: parent
        animated: false
        initialPage: Component { Item { objectName: "home" } }
    }
}
)";

const char *kYaml = "mixed-port: 7890\n"
                    "# the proxies\n"
                    "proxies:\n"
                    "  - name: \"HK 01\"\n"
                    "    server: hk.example.com\n"
                    "    port: 443\n"
                    "rules:\n"
                    "  - MATCH,DIRECT\n";

// QTest types into widgets only; a window gets its keys one by one.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

QString shot(const QString &name)
{
    return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("/tmp/orvane-screenshots")) + QLatin1Char('/') + name;
}

class EditorScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        Theme::instance()->setAnimationDuration(0);
    }
    void TearDown() override { setPicker(nullptr); }

    bool open(ScreenKit::Scene &scene, const char *function, QVariantMap props)
    {
        QMetaObject::invokeMethod(scene.page(), function, Q_ARG(QVariant, QVariant(props)));
        const bool ok = QTest::qWaitFor([&] { return editor(scene) != nullptr; }, 15000);
        scene.settle();
        return ok;
    }
    static QQuickItem *editor(ScreenKit::Scene &scene)
    {
        return qvariant_cast<QQuickItem *>(scene.page()->property("editor"));
    }
    static QQuickItem *child(ScreenKit::Scene &scene, const char *name)
    {
        QQuickItem *page = editor(scene);
        return page ? page->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    static EditorDocumentViewModel *document(ScreenKit::Scene &scene)
    {
        return qvariant_cast<EditorDocumentViewModel *>(editor(scene)->property("document"));
    }
    static QString text(ScreenKit::Scene &scene) { return document(scene)->text(); }
    static BaseNavigator *nav(ScreenKit::Scene &scene)
    {
        return qobject_cast<BaseNavigator *>(scene.find(QStringLiteral("navigator")));
    }
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    static QVariantList moreItems(ScreenKit::Scene &scene)
    {
        return child(scene, "moreMenu")->property("items").toList();
    }
    static bool itemEnabled(const QVariantList &items, int index)
    {
        return items.at(index).toMap().value(QStringLiteral("action")).isValid() &&
               !items.at(index).toMap().value(QStringLiteral("action")).isNull();
    }
};

QColor foregroundAt(QTextDocument *doc, int position)
{
    const QTextBlock block = doc->findBlock(position);
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (position - block.position() >= r.start && position - block.position() < r.start + r.length)
            return r.format.foreground().color();
    return CodePalette::kText;
}

TEST_F(EditorScreen, YamlIsColouredAndTheGutterFollowsWrappedLines)
{
    for (const bool dark : {false, true}) {
        for (const QSize size : {QSize(420, 760), QSize(1280, 760)}) {
            Theme::instance()->setThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ScreenKit::WarningTrap trap;
            ScreenKit::Scene scene(size);
            ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join('\n').toStdString();
            QString yaml = QString::fromUtf8(kYaml);
            // A line long enough to wrap at any of the widths.
            yaml += QStringLiteral("long: ") + QString(300, QLatin1Char('x')) + QStringLiteral("\nend: 1\n");
            ASSERT_TRUE(open(scene, "openEditable", {{"title", "config"}, {"content", yaml}, {"languages", QStringList{"yaml"}}}));

            QTextDocument *doc = document(scene)->document();
            ASSERT_TRUE(doc);
            EXPECT_EQ(foregroundAt(doc, 0), CodePalette::kName) << "a key";
            EXPECT_EQ(foregroundAt(doc, int(yaml.indexOf(QStringLiteral("7890")))), CodePalette::kNumber);
            EXPECT_EQ(foregroundAt(doc, int(yaml.indexOf(QStringLiteral("# the")))), CodePalette::kComment);
            EXPECT_EQ(foregroundAt(doc, int(yaml.indexOf(QStringLiteral("\"HK")))), CodePalette::kString);

            // The key's colour reaches the screen: pixels of the key colour in the first line.
            QQuickItem *field = child(scene, "codeField");
            ASSERT_TRUE(field);
            const QImage image = scene.grab();
            const QPointF origin = field->mapToScene(QPointF(0, 0));
            const qreal dpr = image.devicePixelRatio();
            int keyPixels = 0;
            for (int y = int(origin.y() * dpr); y < int((origin.y() + 24) * dpr) && y < image.height(); ++y)
                for (int x = int(origin.x() * dpr); x < int((origin.x() + 120) * dpr) && x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - 0xE4) < 24 && std::abs(c.green() - 0x56) < 24 && std::abs(c.blue() - 0x49) < 24)
                        ++keyPixels;
                }
            EXPECT_GT(keyPixels, 10) << "the first key is drawn in the name colour";

            // One number per line, each at its line's top: the wrapped line pushes the next number down.
            QVariantList lines;
            QMetaObject::invokeMethod(child(scene, "CodeGutter"), "visibleLines", Q_RETURN_ARG(QVariantList, lines));
            ASSERT_GE(lines.size(), 10);
            const auto line = [&](int i) { return lines.at(i).toMap(); };
            EXPECT_EQ(line(0).value("line").toInt(), 1);
            EXPECT_TRUE(line(2).value("fold").toBool()) << "proxies: opens a block";
            EXPECT_FALSE(line(0).value("fold").toBool());
            EXPECT_GT(line(8).value("height").toDouble(), 2.5 * line(7).value("height").toDouble()) << "the long line wraps";
            EXPECT_NEAR(line(9).value("top").toDouble(), line(8).value("top").toDouble() + line(8).value("height").toDouble(), 1.0);

            const QString name = QStringLiteral("editor/yaml-%1-%2").arg(size.width()).arg(dark ? "dark" : "light");
            ASSERT_TRUE(scene.save(shot(name)));
            EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        }
    }
    Theme::instance()->setThemeMode(QStringLiteral("light"));
}

TEST_F(EditorScreen, FindCountsAndStepsWithCaseAndExpressionToggles)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1100, 700});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(open(scene, "open", {{"title", "preview"}, {"content", "Name: a\nname: b\nrename: c\nNAME: d\n"},
                                     {"languages", QStringList{"yaml"}}}));
    QQuickItem *panel = child(scene, "FindPanel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());

    // Search from the more menu opens the bar above the text.
    const QVariantList items = moreItems(scene);
    ASSERT_EQ(items.size(), 3) << "a read-only page offers search, undo and redo only";
    EXPECT_FALSE(itemEnabled(items, 1));
    EXPECT_FALSE(itemEnabled(items, 2));
    items.at(0).toMap().value("action").value<QJSValue>().call();
    scene.settle();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(child(scene, "codeField")->y(), 60) << "the text moves below the bar";
    auto counter = [&] { return child(scene, "findCounter")->property("text").toString(); };
    EXPECT_EQ(counter(), QStringLiteral("none"));
    EXPECT_FALSE(child(scene, "nextMatch")->isEnabled());

    QQuickItem *input = child(scene, "findInput");
    input->forceActiveFocus();
    typeText(scene.window(), QStringLiteral("name"));
    scene.settle();
    EXPECT_EQ(counter(), QStringLiteral("1/4"));
    EXPECT_TRUE(child(scene, "nextMatch")->isEnabled());
    QTest::keyClick(scene.window(), Qt::Key_Return);
    EXPECT_EQ(counter(), QStringLiteral("2/4")) << "Enter steps to the next match";
    EXPECT_EQ(child(scene, "codeField")->property("selectedText").toString(), QStringLiteral("name"));
    click(child(scene, "previousMatch"));
    click(child(scene, "previousMatch"));
    EXPECT_EQ(counter(), QStringLiteral("4/4"));

    QMetaObject::invokeMethod(child(scene, "caseToggle"), "toggled");
    EXPECT_EQ(counter(), QStringLiteral("1/2")) << "Aa: name and rename; past the last match the count starts again";
    EXPECT_EQ(child(scene, "caseToggle")->property("on").toBool(), true);

    QMetaObject::invokeMethod(child(scene, "regexToggle"), "toggled");
    QQuickItem *findInput = child(scene, "findInput");
    findInput->setProperty("text", QStringLiteral("^[a-z]+:"));
    QMetaObject::invokeMethod(findInput, "textEdited");
    scene.settle();
    EXPECT_EQ(counter(), QStringLiteral("1/2")) << "name: and rename: start lines in lower case";

    QVariantList marks;
    QMetaObject::invokeMethod(child(scene, "MatchOverlay"), "visibleMarks", Q_RETURN_ARG(QVariantList, marks));
    ASSERT_EQ(marks.size(), 2);
    EXPECT_TRUE(marks.at(0).toMap().value("current").toBool());
    EXPECT_FALSE(marks.at(1).toMap().value("current").toBool());
    ASSERT_TRUE(scene.save(shot(QStringLiteral("editor/find-1100-light"))));

    // The narrow layout puts the field on a second row.
    scene.resize({420, 700});
    scene.settle();
    ASSERT_TRUE(scene.save(shot(QStringLiteral("editor/find-420-light"))));

    click(child(scene, "closeFind"));
    scene.settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(child(scene, "codeField")->y(), 0);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(EditorScreen, AnImportIsUndoneInOneStepAndTheSaveIconFollowsTheText)
{
    RecordingPicker picker;
    setPicker(&picker);
    picker.picks.push_back(PickedFile{"bad.js", QByteArray("bad \xff")});
    picker.picks.push_back(PickedFile{"new.js", QByteArray("const main = (c) => c;\n// imported\n")});

    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    const QString original = QStringLiteral("const main = (config) => {\n  return config;\n}");
    ASSERT_TRUE(open(scene, "openEditable", {{"title", "script"}, {"content", original},
                                             {"languages", QStringList{"javaScript"}}, {"titleEditable", true},
                                             {"importEnabled", true}}));
    QQuickItem *save = child(scene, "saveButton");
    ASSERT_TRUE(save);
    EXPECT_TRUE(QTest::qWaitFor([&] { return save->isVisible(); }, 5000)) << save->property("visible").toBool() << editor(scene)->property("readOnly").toBool();
    EXPECT_FALSE(save->isEnabled()) << "nothing changed yet";
    QQuickItem *field = child(scene, "codeField");
    EXPECT_FALSE(field->property("canUndo").toBool()) << "the initial text has no undo history";

    // A typed edit enables saving; typing it away again disables it.
    field->forceActiveFocus();
    field->setProperty("cursorPosition", 0);
    QTest::keyClick(scene.window(), Qt::Key_X);
    EXPECT_TRUE(save->isEnabled());
    QTest::keyClick(scene.window(), Qt::Key_Backspace);
    EXPECT_EQ(text(scene), original);
    EXPECT_FALSE(save->isEnabled());
    // A character typed over another keeps the length and is still a change; its undo is not.
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0), Q_ARG(int, 1));
    QTest::keyClick(scene.window(), Qt::Key_K);
    EXPECT_EQ(text(scene), QStringLiteral("k") + original.mid(1));
    EXPECT_TRUE(save->isEnabled());
    QMetaObject::invokeMethod(field, "undo");
    EXPECT_EQ(text(scene), original);
    EXPECT_FALSE(save->isEnabled());

    EditorDocumentViewModel *doc = document(scene);
    QVariantList items = moreItems(scene);
    ASSERT_EQ(items.size(), 4) << "an editable page with import";
    const QVariantList sub = items.at(3).toMap().value("subItems").toList();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_EQ(sub.at(0).toMap().value("label").toString(), QStringLiteral("Import from URL"));

    // A file that is not UTF-8 changes nothing; a good one replaces everything.
    QSignalSpy imported(doc, &EditorDocumentViewModel::imported);
    sub.at(1).toMap().value("action").value<QJSValue>().call();
    ASSERT_TRUE(imported.wait(5000) || imported.size() == 1);
    EXPECT_FALSE(imported.last().at(0).toBool());
    EXPECT_EQ(text(scene), original);
    sub.at(1).toMap().value("action").value<QJSValue>().call();
    ASSERT_TRUE(imported.size() == 2 || imported.wait(5000));
    EXPECT_TRUE(imported.last().at(0).toBool());
    EXPECT_EQ(text(scene), QStringLiteral("const main = (c) => c;\n// imported\n"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 0);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(foregroundAt(doc->document(), 0), CodePalette::kKeyword) << "the imported text is coloured";

    // One undo restores the text from before the import; redo brings the import back.
    items = moreItems(scene);
    ASSERT_TRUE(itemEnabled(items, 1));
    items.at(1).toMap().value("action").value<QJSValue>().call();
    EXPECT_EQ(text(scene), original);
    EXPECT_FALSE(save->isEnabled());
    items = moreItems(scene);
    ASSERT_TRUE(itemEnabled(items, 2));
    items.at(2).toMap().value("action").value<QJSValue>().call();
    EXPECT_EQ(text(scene), QStringLiteral("const main = (c) => c;\n// imported\n"));

    click(save);
    const QVariantList saves = scene.page()->property("saveCalls").toList();
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves.at(0).toList().at(1).toString(), QStringLiteral("const main = (c) => c;\n// imported\n"));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("editor/script-1000-light"))));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(EditorScreen, TheTextTakesKeysMouseClipboardAndInputMethod)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({600, 500});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    // One word too long for a row: it wraps anywhere, so its rows are full.
    const QString longLine = QStringLiteral("k:") + QString(200, QLatin1Char('x'));
    const QString original = QStringLiteral("short line\n") + longLine + QStringLiteral("\nend");
    ASSERT_TRUE(open(scene, "openEditable", {{"title", "t"}, {"content", original}, {"languages", QStringList{"yaml"}}}));
    QQuickItem *field = child(scene, "codeField");
    ASSERT_TRUE(field);
    QWindow *window = scene.window();
    const auto position = [&] { return field->property("cursorPosition").toInt(); };
    const auto selected = [&] { return field->property("selectedText").toString(); };
    const int longStart = int(original.indexOf(longLine));
    field->forceActiveFocus();
    field->setProperty("cursorPosition", 0);

    // Rows, not lines: End stops at the end of the row, Down walks the wrapped rows one by one.
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool(int)> lands;
        const char *what;
    };
    const std::vector<Step> moves = {
        {Qt::Key_End, Qt::NoModifier, [](int p) { return p == 10; }, "End: the end of the first line"},
        {Qt::Key_Down, Qt::NoModifier, [&](int p) { return p > longStart && p < longStart + 40; }, "Down: the first row of the long line"},
        {Qt::Key_Down, Qt::NoModifier, [&](int p) { return p > longStart + 40 && p < longStart + int(longLine.size()); }, "Down: its second row"},
        {Qt::Key_End, Qt::ControlModifier, [&](int p) { return p == original.size(); }, "Ctrl+End: the end"},
        {Qt::Key_Home, Qt::ControlModifier, [](int p) { return p == 0; }, "Ctrl+Home: the start"},
        {Qt::Key_Right, Qt::ControlModifier, [](int p) { return p == 6; }, "Ctrl+Right: the next word"},
    };
    for (const Step &step : moves) {
        QTest::keyClick(window, Qt::Key(step.key), step.modifiers);
        EXPECT_TRUE(step.lands(position())) << step.what << ": " << position();
    }
    EXPECT_GT(field->property("cursorRectangle").toRectF().y(), 0);
    QTest::keyClick(window, Qt::Key_Home);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("short"));

    // Typing replaces the selection; Return splits the line, Backspace joins it again; undo and
    // redo step through the edits with the document's history.
    typeText(window, QStringLiteral("tiny"));
    EXPECT_EQ(text(scene), QStringLiteral("tiny line\n") + longLine + QStringLiteral("\nend"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(document(scene)->lineCount(), 4);
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(document(scene)->lineCount(), 3);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(scene), original);
    EXPECT_TRUE(field->property("canRedo").toBool());
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(text(scene), original);
    QMetaObject::invokeMethod(field, "undo");
    EXPECT_EQ(text(scene), original);

    // The clipboard: copy a word, paste it at the end; cut takes it away again.
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(scene), original + QStringLiteral("short"));
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, int(original.size())), Q_ARG(int, int(original.size()) + 5));
    QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(scene), original);

    // The mouse: a click puts the cursor where it lands (in the second row of the long line), a
    // drag selects, a double click takes the word.
    QRectF target;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, target), Q_ARG(int, longStart + 150));
    const QPoint inWindow = field->mapToScene(target.center() + QPointF(1, 0)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    EXPECT_EQ(position(), longStart + 150);
    QRectF first;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
    const QPoint docStart = field->mapToScene(first.center()).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, docStart);
    QTest::mouseMove(window, field->mapToScene(QPointF(first.x() + 500, first.center().y())).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, field->mapToScene(QPointF(first.x() + 500, first.center().y())).toPoint());
    EXPECT_EQ(selected(), QStringLiteral("short line"));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, field->mapToScene(QPointF(first.x() + 8, first.center().y())).toPoint());
    EXPECT_EQ(selected(), QStringLiteral("short"));

    // The input method: composing shows but does not change the text; the commit inserts it.
    field->setProperty("cursorPosition", 0);
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(field, &compose);
    EXPECT_EQ(text(scene), original);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(field, &commit);
    EXPECT_EQ(text(scene), QStringLiteral("你") + original);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("你short line"));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("editor/typing-600-light"))));

    // Read-only: the keys move and copy but do not edit.
    ScreenKit::Scene viewer({600, 500});
    ASSERT_TRUE(viewer.loadSource(kHost)) << viewer.errors().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(open(viewer, "open", {{"title", "v"}, {"content", original}, {"languages", QStringList{"yaml"}}}));
    QQuickItem *view = child(viewer, "codeField");
    viewer.window()->requestActivate();
    view->forceActiveFocus();
    // The view follows the cursor only while it has the active focus, which a window gets once it
    // is activated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasActiveFocus(); }, 5000));
    typeText(viewer.window(), QStringLiteral("abc"));
    QTest::keyClick(viewer.window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(viewer), original);
    QTest::keyClick(viewer.window(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->property("selectedText").toString(), QStringLiteral("short line"));
    EXPECT_FALSE(view->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

// A fold marker hides its block and shows it again, with the text and its history untouched;
// the cursor going into a folded block opens it. The selection menu opens where the right
// button was pressed, on the selection.
TEST_F(EditorScreen, FoldMarkersFoldAndTheSelectionMenuOpensAtTheSelection)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({900, 600});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(open(scene, "openEditable", {{"title", "t"}, {"content", kYaml}, {"languages", QStringList{"yaml"}}}));
    QQuickItem *gutter = child(scene, "CodeGutter");
    QQuickItem *field = child(scene, "codeField");
    ASSERT_TRUE(gutter && field);
    const auto shownLines = [&] {
        QVariantList lines;
        QMetaObject::invokeMethod(gutter, "visibleLines", Q_RETURN_ARG(QVariantList, lines));
        QList<int> numbers;
        for (const QVariant &line : lines)
            numbers << line.toMap().value("line").toInt();
        return numbers;
    };
    const auto clickMarker = [&](int number) {
        QVariantList lines;
        QMetaObject::invokeMethod(gutter, "visibleLines", Q_RETURN_ARG(QVariantList, lines));
        for (const QVariant &entry : lines) {
            const QVariantMap line = entry.toMap();
            if (line.value("line").toInt() == number) {
                const qreal x = gutter->property("numbersWidth").toReal() + gutter->property("foldColumnWidth").toReal() / 2;
                const qreal y = line.value("top").toReal() + 4;
                QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, gutter->mapToScene(QPointF(x, y)).toPoint());
                scene.settle();
                return;
            }
        }
        ADD_FAILURE() << "line " << number << " is not shown";
    };
    EXPECT_EQ(shownLines(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    clickMarker(3);
    EXPECT_EQ(shownLines(), (QList<int>{1, 2, 3, 7, 8, 9})) << "proxies: folds its three lines";
    EXPECT_TRUE(document(scene)->folded(3));
    EXPECT_EQ(text(scene), QString::fromUtf8(kYaml));
    EXPECT_FALSE(field->property("canUndo").toBool());
    ASSERT_TRUE(scene.save(shot(QStringLiteral("editor/folded-900-light"))));
    clickMarker(3);
    EXPECT_EQ(shownLines(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    clickMarker(3);
    const int server = int(QString::fromUtf8(kYaml).indexOf(QStringLiteral("server")));
    field->setProperty("cursorPosition", server);
    scene.settle();
    EXPECT_EQ(shownLines(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "the cursor opened the fold";

    // Select "proxies" and press the right button on it.
    const int proxies = int(QString::fromUtf8(kYaml).indexOf(QStringLiteral("proxies")));
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, proxies), Q_ARG(int, proxies + 7));
    QRectF word;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, word), Q_ARG(int, proxies + 3));
    const QPointF press = field->mapToScene(word.center());
    QTest::mouseClick(scene.window(), Qt::RightButton, Qt::NoModifier, press.toPoint());
    scene.settle();
    QQuickItem *host = scene.find(QStringLiteral("popupHost"));
    ASSERT_TRUE(host) << "the selection menu opened";
    const QPointF corner = host->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(corner.x(), press.x(), 2.0);
    EXPECT_NEAR(corner.y(), press.y(), 2.0);
    ASSERT_TRUE(scene.save(shot(QStringLiteral("editor/selection-menu-900-light"))));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

// A long document is laid out and coloured only where it is seen: the rows far below the view are
// not touched on opening, the end is reached at once, and a keystroke there lays out its own block.
TEST_F(EditorScreen, ALongDocumentIsLaidOutOnlyWhereItIsSeen)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({900, 600});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    QString yaml;
    for (int i = 0; i < 20000; ++i)
        yaml += QStringLiteral("  - name: \"node %1\"\n").arg(i);
    ASSERT_TRUE(open(scene, "openEditable", {{"title", "big"}, {"content", yaml}, {"languages", QStringList{"yaml"}}}));
    QTextDocument *doc = document(scene)->document();
    const auto laidOut = [&](int blockNumber) { return doc->findBlockByNumber(blockNumber).layout()->lineCount() > 0; };
    EXPECT_TRUE(laidOut(0));
    EXPECT_FALSE(laidOut(10000)) << "a block far below the view waits until it is seen";
    EXPECT_FALSE(CodeHighlighter::coloured(doc->findBlockByNumber(15000))) << "nor coloured";

    QQuickItem *field = child(scene, "codeField");
    field->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 5000));
    QTest::keyClick(scene.window(), Qt::Key_End, Qt::ControlModifier);
    scene.settle();
    QVariantList lines;
    QMetaObject::invokeMethod(child(scene, "CodeGutter"), "visibleLines", Q_RETURN_ARG(QVariantList, lines));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().toMap().value("line").toInt(), 20001) << "the view followed the cursor to the last line";
    EXPECT_FALSE(laidOut(10000)) << "scrolling to the end skipped the middle";
    QTest::keyClick(scene.window(), Qt::Key_Up);
    QTest::keyClick(scene.window(), Qt::Key_End);
    typeText(scene.window(), QStringLiteral("z"));
    EXPECT_TRUE(document(scene)->document()->findBlockByNumber(19999).text().endsWith(QStringLiteral("\"z")));
    EXPECT_FALSE(laidOut(10000));
    EXPECT_EQ(foregroundAt(doc, int(yaml.indexOf(QStringLiteral("\"node 19990\"")))), CodePalette::kString)
        << "the lines at the end are coloured once they are seen";

    // The middle, once the view goes there, is coloured too.
    EXPECT_FALSE(CodeHighlighter::coloured(doc->findBlockByNumber(15000)));
    field->setProperty("cursorPosition", int(yaml.indexOf(QStringLiteral("node 15000"))));
    scene.settle();
    QMetaObject::invokeMethod(child(scene, "CodeGutter"), "visibleLines", Q_RETURN_ARG(QVariantList, lines));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.first().toMap().value("line").toInt(), 15001);
    EXPECT_GE(lines.last().toMap().value("line").toInt(), 15001) << "the view followed the cursor";
    EXPECT_EQ(foregroundAt(doc, int(yaml.indexOf(QStringLiteral("\"node 15000\"")))), CodePalette::kString);
    EXPECT_FALSE(laidOut(10000)) << "and only there";
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(EditorScreen, TheTitleHoldsTwentyCharactersAndOnlyWhenEditable)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(open(scene, "openEditable", {{"title", ""}, {"content", ""}, {"languages", QStringList{"javaScript"}},
                                             {"titleEditable", true}}));
    QQuickItem *title = child(scene, "titleField");
    ASSERT_TRUE(title);
    EXPECT_TRUE(child(scene, "titleHint")->isVisible()) << "an empty title shows the Unnamed hint";
    EXPECT_EQ(child(scene, "titleHint")->property("text").toString(), QStringLiteral("Unnamed"));
    EXPECT_EQ(document(scene)->lineCount(), 1) << "an empty text is one empty line";
    title->forceActiveFocus();
    typeText(scene.window(), QStringLiteral("abcdefghijklmnopqrstu"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("abcdefghijklmnopqrst")) << "the 21st character is refused";
    EXPECT_EQ(editor(scene)->property("titleText").toString().size(), 20);
    EXPECT_TRUE(child(scene, "saveButton")->isEnabled()) << "a changed title alone enables saving";

    // Read-only page: no save icon, no import, the title field and the text are inert.
    ScreenKit::Scene viewer({1000, 700});
    ASSERT_TRUE(viewer.loadSource(kHost)) << viewer.errors().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(open(viewer, "open", {{"title", "profile"}, {"content", "a: 1"}, {"languages", QStringList{"yaml"}},
                                      {"importEnabled", true}}));
    EXPECT_FALSE(child(viewer, "saveButton")->isVisible());
    EXPECT_EQ(moreItems(viewer).size(), 3);
    EXPECT_FALSE(child(viewer, "titleField")->isEnabled());
    EXPECT_FALSE(child(viewer, "codeField")->property("activeFocusOnPress").toBool());
    QVariant entries;
    QMetaObject::invokeMethod(editor(viewer), "selectionItems", Q_RETURN_ARG(QVariant, entries));
    EXPECT_TRUE(entries.toList().isEmpty()) << "nothing selected on a read-only page: no selection menu";
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(EditorScreen, LeavingAsksOnPopAndClosesOnlyOnTrue)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kHost)) << scene.errors().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(open(scene, "openEditable", {{"title", "p"}, {"content", "a: 1"}, {"languages", QStringList{"yaml"}}}));
    BaseNavigator *navigator = nav(scene);
    ASSERT_EQ(navigator->depth(), 2);
    document(scene)->replaceAll(QStringLiteral("a: 2"));

    // onPop answers false: the page stays, and onPop saw the current title and text.
    navigator->back();
    scene.settle();
    EXPECT_EQ(navigator->depth(), 2);
    QVariantList calls = scene.page()->property("popCalls").toList();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).toList(), (QVariantList{QStringLiteral("p"), QStringLiteral("a: 2")}));

    // True closes it.
    scene.page()->setProperty("popAnswer", true);
    navigator->back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 15000));

    // An answer that comes later (a question to the user) closes the page when it arrives.
    scene.page()->setProperty("editor", QVariant());
    ASSERT_TRUE(open(scene, "openWithPromise", {{"title", "p"}, {"content", "a: 1"}, {"languages", QStringList{"yaml"}}}));
    navigator->back();
    scene.settle();
    EXPECT_EQ(navigator->depth(), 2);
    QJSValue resolve = scene.page()->property("resolvePop").value<QJSValue>();
    ASSERT_TRUE(resolve.isCallable());
    resolve.call({QJSValue(true)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 15000));

    // Without onPop the page always leaves.
    scene.page()->setProperty("editor", QVariant());
    ASSERT_TRUE(open(scene, "open", {{"title", "p"}, {"content", "a: 1"}, {"languages", QStringList{"yaml"}}}));
    document(scene)->replaceAll(QStringLiteral("changed"));
    navigator->back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 15000));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
