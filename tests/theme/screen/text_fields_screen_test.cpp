// The outlined fields in the places they live: at the top of a page that scrolls or of a card
// that clips, the floating label (which stands half above the border) is drawn whole; and the
// multi-line field lays its lines out at the body style's 24 px, its first line's glyphs exactly
// where the one-line field draws them.
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "screen_kit.h"
#include "theme/qml/theme.h"

namespace {

using ScreenKit::findBelow;

QString shotPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/orvane-screenshots"));
    return dir + QStringLiteral("/text-fields/") + name;
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool isInk(QColor pixel, QColor ground)
{
    return std::max({std::abs(pixel.red() - ground.red()), std::abs(pixel.green() - ground.green()),
                     std::abs(pixel.blue() - ground.blue())})
           > 60;
}

// The first and last pixel rows in `area` that hold ink.
std::optional<std::pair<int, int>> inkRows(const QImage &image, QRect area, QColor ground)
{
    std::optional<std::pair<int, int>> rows;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixelColor(x, y), ground)) {
                rows = rows ? std::pair{rows->first, y} : std::pair{y, y};
                break;
            }
    return rows;
}

class TextFieldsScreen : public ::testing::Test
{
protected:
    void SetUp() override { Theme::instance()->setAnimationDuration(0); }
    void TearDown() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Theme::instance()->setThemeMode(QStringLiteral("light"));
    }

    ScreenKit::WarningTrap trap;
};

TEST_F(TextFieldsScreen, AFieldAtTheTopOfAClippingParentShowsItsFloatingLabelWhole)
{
    ScreenKit::Scene scene({900, 420});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
import Orvane.Theme
Rectangle {
    color: Theme.surface
    // A scrolling page with fields from its very top...
    Flickable {
        objectName: "page"
        x: 24; y: 40
        width: parent.width / 2 - 36; height: 300
        clip: true
        contentHeight: column.height
        Column {
            id: column
            width: parent.width
            spacing: 12
            OutlinedTextField { objectName: "lineField"; width: parent.width; label: "Name"; text: "Home" }
            OutlinedTextArea { objectName: "areaField"; width: parent.width; label: "Address"; text: "Main street 1" }
            OutlinedTextField { objectName: "plainField"; width: parent.width; placeholderText: "Coupon" }
        }
    }
    // ...and a card that clips, its field focused (a focused empty field floats its label too).
    Rectangle {
        objectName: "card"
        x: parent.width / 2 + 12; y: 40
        width: parent.width / 2 - 36; height: 200
        radius: 12
        clip: true
        color: Theme.surfaceContainer
        OutlinedTextArea { objectName: "cardField"; x: 16; width: parent.width - 32; label: "Note"; focus: true }
    }
}
)")) << scene.errors().join('\n').toStdString();
    QQuickItem *page = scene.find(QStringLiteral("page"));
    QQuickItem *card = scene.find(QStringLiteral("card"));
    scene.find(QStringLiteral("cardField"))->forceActiveFocus();

    const struct
    {
        const char *field;
        QQuickItem *clip;
    } cases[] = {{"lineField", page}, {"areaField", page}, {"cardField", card}};
    for (const char *mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        for (const QSize size : {QSize(560, 420), QSize(1100, 420)}) {
            scene.resize(size);
            scene.settle();
            const QImage image = scene.grab().convertToFormat(QImage::Format_RGB32);
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(c.field) + " " + mode + " " + std::to_string(size.width()));
                QQuickItem *field = scene.find(QString::fromLatin1(c.field));
                QQuickItem *frame = findBelow(field, QStringLiteral("background"));
                QQuickItem *label = findBelow(field, QStringLiteral("label"));
                ASSERT_TRUE(frame && label);
                ASSERT_TRUE(field->property("floating").toBool());
                const QRectF labelRect = sceneRect(label), clipRect = sceneRect(c.clip), frameRect = sceneRect(frame);
                // The label stands on the frame's top border and wholly inside the clip.
                EXPECT_NEAR(labelRect.center().y(), frameRect.top(), 1.0);
                EXPECT_GE(labelRect.top(), clipRect.top());
                EXPECT_GE(labelRect.top(), sceneRect(field).top()) << "inside the field's own box";
                // Pixels: the label's upper half is drawn (a clipped one shows only the ground).
                const QRect upper = QRectF(labelRect.left(), labelRect.top(), labelRect.width(), labelRect.height() / 2)
                                        .toAlignedRect()
                                        .intersected(image.rect());
                const QColor ground = image.pixelColor(QPoint(int(clipRect.left()) + 2, int(clipRect.bottom()) - 2));
                EXPECT_TRUE(inkRows(image, upper, ground).has_value());
            }
            // A field without a label keeps no room above its frame, and shows its hint.
            QQuickItem *plain = scene.find(QStringLiteral("plainField"));
            EXPECT_NEAR(plain->height(), 56, 1e-6);
            EXPECT_NEAR(findBelow(plain, QStringLiteral("background"))->y(), 0, 1e-6);
            QQuickItem *hint = findBelow(plain, QStringLiteral("placeholder"));
            ASSERT_TRUE(hint && hint->isVisible());
            const QRectF hintRect = sceneRect(plain).adjusted(16, 16, -16, -16);
            EXPECT_TRUE(inkRows(image, hintRect.toAlignedRect(), image.pixelColor(hintRect.right() - 2, hintRect.top())).has_value())
                << "the hint is drawn";
            ASSERT_TRUE(scene.save(shotPath(QStringLiteral("clipping-parents-%1-%2").arg(QLatin1String(mode)).arg(size.width()))));
        }
    }
}

TEST_F(TextFieldsScreen, TheMultiLineFieldHasTheBodyLineHeightAndTheOneLineFieldsGlyphPlace)
{
    ScreenKit::Scene scene({760, 260});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
import Orvane.Theme
Rectangle {
    color: Theme.surface
    OutlinedTextField { objectName: "line"; x: 20; y: 20; width: 220; label: "Label"; text: "Hgj Hgj" }
    OutlinedTextArea { objectName: "area"; x: 260; y: 20; width: 220; label: "Label"; text: "Hgj Hgj" }
    OutlinedTextArea { objectName: "three"; x: 500; y: 20; width: 220; label: "Label"; text: "Hgj Hgj\nHgj Hgj\nHgj Hgj" }
}
)")) << scene.errors().join('\n').toStdString();
    for (const char *mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        scene.settle();
        QQuickItem *line = scene.find(QStringLiteral("line"));
        QQuickItem *area = scene.find(QStringLiteral("area"));
        QQuickItem *three = scene.find(QStringLiteral("three"));
        const double lineHeight = area->property("lineHeight").toDouble();
        EXPECT_DOUBLE_EQ(lineHeight, 24);
        // The boxes: one line as tall as the one-line field, each further line 24 more.
        EXPECT_NEAR(area->height(), line->height(), 1e-6);
        EXPECT_NEAR(findBelow(three, QStringLiteral("background"))->height(), 56 + 2 * lineHeight, 1e-6);
        // The text itself is laid out at that height (not only the box around it).
        QQuickItem *text = findBelow(three, QStringLiteral("textArea"));
        EXPECT_EQ(text->property("lineCount").toInt(), 3);
        EXPECT_NEAR(text->property("contentHeight").toDouble(), 3 * lineHeight, 0.5);

        // Pixels: the ink of each line in its 24 px row (the first row 16 below the frame's top,
        // in the middle of a 56 frame).
        const QImage image = scene.grab().convertToFormat(QImage::Format_RGB32);
        const auto band = [&](QQuickItem *field, int lineIndex) {
            const QRectF frame = sceneRect(findBelow(field, QStringLiteral("background")));
            const QRect row(int(frame.left()) + 16, int(frame.top() + 16 + lineIndex * lineHeight), 60, int(lineHeight));
            return inkRows(image, row, image.pixelColor(int(frame.right()) - 4, int(frame.center().y())));
        };
        const auto one = band(line, 0), first = band(area, 0);
        ASSERT_TRUE(one && first);
        EXPECT_NEAR(first->first, one->first, 1) << "the area's first line sits where the one-line field's does";
        EXPECT_NEAR(first->second, one->second, 1);
        const auto a = band(three, 0), b = band(three, 1), c = band(three, 2);
        ASSERT_TRUE(a && b && c);
        EXPECT_NEAR(a->first, first->first, 1);
        EXPECT_NEAR(b->first - a->first, lineHeight, 1) << "lines are 24 apart";
        EXPECT_NEAR(c->first - b->first, lineHeight, 1);
        ASSERT_TRUE(scene.save(shotPath(QStringLiteral("line-height-%1").arg(QLatin1String(mode)))));
    }
}

// Fields of one value take no control characters from the user: Tab in the multi-line field moves
// the focus (Shift+Tab back) instead of typing, and a pasted tab or line break is dropped in both
// fields, so the value is what the field shows.
TEST_F(TextFieldsScreen, OneValueFieldsTakeNoControlCharactersAndTabMovesTheFocus)
{
    ScreenKit::Scene scene({700, 400});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
Column {
    OutlinedTextArea { objectName: "area"; width: 400; focus: true }
    OutlinedTextField { objectName: "line"; width: 400 }
}
)"))
        << scene.errors().join('\n').toStdString();
    QQuickItem *area = findBelow(scene.page(), QStringLiteral("area"));
    QQuickItem *line = findBelow(scene.page(), QStringLiteral("line"));
    ASSERT_TRUE(area && line);
    QQuickItem *text = findBelow(area, QStringLiteral("textArea"));
    ASSERT_TRUE(text);
    text->forceActiveFocus();
    ASSERT_TRUE(text->hasActiveFocus());

    for (const QChar ch : QStringLiteral("0.0.0.0:1053"))
        QTest::keyClick(scene.window(), ch.toLatin1());
    QTest::keyClick(scene.window(), Qt::Key_Tab);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("0.0.0.0:1053"));
    EXPECT_TRUE(line->hasActiveFocus()) << "Tab moves on to the next field";
    QTest::keyClick(scene.window(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(text->hasActiveFocus()) << "Shift+Tab comes back";

    for (QQuickItem *field : {text, line}) {
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("\t\t\t")));
        QMetaObject::invokeMethod(field, "insert", Q_ARG(int, field->property("length").toInt()),
                                  Q_ARG(QString, QStringLiteral("\r\n\t\x7f")));
    }
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("0.0.0.0:1053"));
    EXPECT_EQ(line->property("text").toString(), QString());
    QMetaObject::invokeMethod(line, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("a\tb")));
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("ab"));
}

} // namespace
