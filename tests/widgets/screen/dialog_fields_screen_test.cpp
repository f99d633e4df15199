// The fields of the input and add dialogs grow with their text up to their line cap and then
// scroll with the caret in view, Return still submits a one-line value; the options dialog opens
// scrolled to the current option.
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include "navigator_screen.h"
#include "shots.h"

namespace {

using ScreenKit::findBelow;

const QByteArray kDialogFieldsHost = stillNavigatorHost(R"(
    property var results: []
    function record(v) { results = results.concat([v === null ? "null" : v]) }
)");

const QString kInputDialog = QStringLiteral("qrc:/Orvane/Widgets/InputDialog.qml");
const QString kAddDialog = QStringLiteral("qrc:/Orvane/Widgets/AddDialog.qml");
const QString kOptionsDialog = QStringLiteral("qrc:/Orvane/Widgets/OptionsDialog.qml");

class DialogFieldsScreen : public NavigatorScreen
{
protected:
    DialogFieldsScreen() : NavigatorScreen(kDialogFieldsHost, QSize(800, 600)) {}

    QQuickItem *openDialog(const QString &url, const QVariantMap &properties)
    {
        const QJSValue record = hostFunction("record");
        PageRoute *route = nav->openDialog(QUrl(url), properties, record);
        scene.settle();
        return route ? route->content() : nullptr;
    }
    QVariantList results() const { return scene.page()->property("results").toList(); }
};

TEST_F(DialogFieldsScreen, FieldsGrowWithTheirTextUpToTheirLineCapThenScrollWithTheCaretInView)
{
    const struct
    {
        QString url;
        QVariantMap properties;
        QString field;
        int maxLines;
        bool returnSubmits;
    } cases[] = {
        {kInputDialog, {{QStringLiteral("title"), QStringLiteral("Address")}}, QStringLiteral("field"), 5, true},
        {kAddDialog, {{QStringLiteral("title"), QStringLiteral("Add")}}, QStringLiteral("valueField"), 3, true},
        {kAddDialog, {{QStringLiteral("title"), QStringLiteral("Add")}, {QStringLiteral("hasKey"), true}},
         QStringLiteral("keyField"), 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const qsizetype before = results().size();
        QQuickItem *dialog = openDialog(c.url, c.properties);
        ASSERT_TRUE(dialog);
        QQuickItem *field = findBelow(dialog, c.field);
        ASSERT_TRUE(field) << trap.warnings().join('\n').toStdString();
        QQuickItem *area = findBelow(field, QStringLiteral("textArea"));
        QQuickItem *scroller = findBelow(field, QStringLiteral("scroller"));
        QQuickItem *frame = findBelow(field, QStringLiteral("background"));
        ASSERT_TRUE(area && scroller && frame);
        EXPECT_NEAR(frame->height(), 56, 1e-6) << "one line is as tall as the one-line field";
        // The body style's line, as the toolkit's fields have it (not the font's natural ~19).
        const double line = field->property("lineHeight").toDouble();
        EXPECT_DOUBLE_EQ(line, 24);

        field->forceActiveFocus();
        ASSERT_TRUE(area->hasActiveFocus());
        // Type words until the text has wrapped past the cap; on each new line the box must be
        // exactly one line taller, until the cap.
        QString typed;
        int lines = 1;
        for (int word = 0; lines < c.maxLines + 2 && word < 400; ++word) {
            const QString next = QStringLiteral("w%1 ").arg(word);
            for (const QChar ch : next)
                QTest::keyClick(scene.window(), ch.toLatin1());
            typed += next;
            const int now = area->property("lineCount").toInt();
            if (now == lines)
                continue;
            lines = now;
            scene.settle(20, 2000);
            EXPECT_NEAR(frame->height(), 56 + (std::min(lines, c.maxLines) - 1) * line, 1e-6) << lines << " lines";
            EXPECT_NEAR(field->height(), frame->y() + frame->height(), 1e-6);
            // The text's own layout has lines of that height, so each wrapped line fills one.
            EXPECT_NEAR(area->property("contentHeight").toDouble(), lines * line, 0.5) << lines << " lines";
        }
        ASSERT_EQ(lines, c.maxLines + 2);
        // The text draws only inside the area's own box: it must hold every line.
        EXPECT_NEAR(area->height(), area->property("contentHeight").toDouble(), 0.5);
        EXPECT_EQ(area->property("text").toString(), typed) << "the field wraps; it never breaks the text";
        // Past the cap the box scrolls and the caret (at the end) stays in view.
        const QRectF caret = area->property("cursorRectangle").toRectF();
        const double top = scroller->property("contentY").toDouble();
        EXPECT_GT(top, 0);
        EXPECT_GE(caret.top(), top - 0.5);
        EXPECT_LE(caret.bottom(), top + scroller->height() + 0.5);
        if (c.field == QStringLiteral("field")) {
            ASSERT_TRUE(scene.save(shot(QStringLiteral("dialogs/input-five-lines"))));
        }

        // Return never adds a line break: it submits the text as typed, or (key field) nothing.
        QTest::keyClick(scene.window(), Qt::Key_Return);
        scene.settle();
        if (c.returnSubmits) {
            ASSERT_EQ(results().size(), before + 1);
            EXPECT_EQ(results().last().toString(), typed) << "the untrimmed text";
        } else {
            EXPECT_EQ(area->property("text").toString(), typed);
            EXPECT_EQ(results().size(), before) << "Return in the key field does not confirm";
            nav->back();
            scene.settle();
        }
    }

    // A value that holds line breaks opens as tall as its lines (still at most five).
    QQuickItem *dialog = openDialog(kInputDialog, {{QStringLiteral("value"), QStringLiteral("a\nb\nc")}});
    QQuickItem *field = findBelow(dialog, QStringLiteral("field"));
    EXPECT_NEAR(findBelow(field, QStringLiteral("background"))->height(), 56 + 2 * field->property("lineHeight").toDouble(), 1e-6);
    nav->back();
    scene.settle();
}

TEST_F(DialogFieldsScreen, SingleLineCallersKeepTheirSuffixHintAndReset)
{
    QQuickItem *dialog = openDialog(kInputDialog, {{QStringLiteral("title"), QStringLiteral("Port")},
                                                   {QStringLiteral("value"), QStringLiteral("7890")},
                                                   {QStringLiteral("suffixText"), QStringLiteral("ms")},
                                                   {QStringLiteral("resetValue"), QStringLiteral("7891")}});
    ASSERT_TRUE(dialog);
    QQuickItem *field = findBelow(dialog, QStringLiteral("field"));
    QQuickItem *suffix = findBelow(field, QStringLiteral("suffix"));
    QQuickItem *scroller = findBelow(field, QStringLiteral("scroller"));
    ASSERT_TRUE(suffix && scroller);
    EXPECT_TRUE(suffix->isVisible());
    EXPECT_NEAR(findBelow(field, QStringLiteral("background"))->height(), 56, 1e-6);
    // The suffix sits right of the text, on its line, and the text never runs under it.
    EXPECT_LE(scroller->x() + scroller->width(), suffix->x() - 8);
    const double textMiddle = scroller->y() + field->property("lineHeight").toDouble() / 2;
    EXPECT_NEAR(suffix->y() + suffix->height() / 2, textMiddle, 1.0);
    EXPECT_TRUE(findBelow(dialog, QStringLiteral("resetButton"))->isVisible());
    QMetaObject::invokeMethod(findBelow(dialog, QStringLiteral("resetButton")), "clicked");
    scene.settle();
    ASSERT_EQ(results().size(), 1);
    EXPECT_EQ(results().last().toString(), QStringLiteral("7891"));

    // The hint shows in an empty field without a label.
    dialog = openDialog(kInputDialog, {{QStringLiteral("hintText"), QStringLiteral("https://example.com")}});
    QQuickItem *hint = findBelow(findBelow(dialog, QStringLiteral("field")), QStringLiteral("placeholder"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("https://example.com"));
    nav->back();
    scene.settle();
}

TEST_F(DialogFieldsScreen, OptionsDialogOpensScrolledToTheCurrentOption)
{
    const auto options = [](int count) {
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("Option %1").arg(i));
        return list;
    };
    enum class Place { Top, End, Start };
    const struct
    {
        int count, current;
        Place expected;
    } cases[] = {
        {40, 30, Place::Top},   // far down: the option stands at the top of the view
        {40, 39, Place::End},   // the last one: the list stops at its end
        {40, 0, Place::Start},  // the first one: no scrolling
        {3, 2, Place::Start},   // a short list does not scroll at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        QQuickItem *dialog = openDialog(kOptionsDialog, {{QStringLiteral("title"), QStringLiteral("Choose")},
                                                         {QStringLiteral("options"), options(c.count)},
                                                         {QStringLiteral("value"), QStringLiteral("Option %1").arg(c.current)}});
        ASSERT_TRUE(dialog);
        QQuickItem *content = findBelow(dialog, QStringLiteral("content"));
        QQuickItem *row = findBelow(dialog, QStringLiteral("option%1").arg(c.current));
        ASSERT_TRUE(content && row);
        EXPECT_TRUE(row->property("radioChecked").toBool());
        const double contentY = content->property("contentY").toDouble();
        const double rowTop = row->mapToItem(content, QPointF()).y() + contentY;
        switch (c.expected) {
        case Place::Top:
            EXPECT_DOUBLE_EQ(contentY, rowTop);
            break;
        case Place::End:
            EXPECT_DOUBLE_EQ(contentY, content->property("contentHeight").toDouble() - content->height());
            break;
        case Place::Start:
            EXPECT_DOUBLE_EQ(contentY, 0);
            break;
        }
        // In every case the current row is wholly in view.
        const QPointF inView = row->mapToItem(content, QPointF());
        EXPECT_GE(inView.y(), -0.5);
        EXPECT_LE(inView.y() + row->height(), content->height() + 0.5);
        if (c.current == 30) {
            ASSERT_TRUE(scene.save(shot(QStringLiteral("dialogs/options-scrolled"))));
        }
        nav->back();
        scene.settle();
    }
}

TEST_F(DialogFieldsScreen, DialogsInLightAndDarkNarrowAndWide)
{
    QVariantList ports;
    for (int i = 0; i < 40; ++i)
        ports.append(7870 + i);
    const QString address = QStringLiteral("https://subscription.example.com/api/v1/client/subscribe?token=")
                            + QString(60, QLatin1Char('x')) + QStringLiteral("&flag=meta");
    for (const char *mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        for (const QSize size : {QSize(420, 760), QSize(1100, 800)}) {
            scene.resize(size);
            scene.settle();
            const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(mode)).arg(size.width());
            QQuickItem *dialog = openDialog(kInputDialog, {{QStringLiteral("title"), QStringLiteral("Subscription URL")},
                                                           {QStringLiteral("labelText"), QStringLiteral("URL")},
                                                           {QStringLiteral("value"), address}});
            ASSERT_TRUE(dialog);
            EXPECT_GT(findBelow(dialog, QStringLiteral("field"))->height(), 56) << "a long address wraps";
            ASSERT_TRUE(scene.save(shot(QStringLiteral("dialogs/input-long") + suffix)));
            nav->back();
            scene.settle();
            ASSERT_TRUE(openDialog(kOptionsDialog, {{QStringLiteral("title"), QStringLiteral("Port")},
                                                    {QStringLiteral("options"), ports},
                                                    {QStringLiteral("value"), 7905}}));
            ASSERT_TRUE(scene.save(shot(QStringLiteral("dialogs/options") + suffix)));
            nav->back();
            scene.settle();
        }
    }
}

} // namespace
