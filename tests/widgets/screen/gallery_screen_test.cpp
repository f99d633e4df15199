// The widget gallery in both themes at a narrow and a wide size, and the page frame's floating
// button collapsing while the body scrolls down.
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "shots.h"
#include "theme/qml/theme.h"

namespace {

TEST(WidgetGallery, RendersInBothThemesNarrowAndWide)
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Theme::instance()->setAnimationDuration(0);
    for (const char *mode : {"light", "dark"}) {
        for (const QSize size : {QSize(480, 900), QSize(1200, 1400)}) {
            ScreenKit::WarningTrap trap;
            Theme::instance()->setThemeMode(QString::fromLatin1(mode));
            ScreenKit::Scene scene(size);
            ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Widgets"), QStringLiteral("WidgetGallery")))
                << scene.errors().join('\n').toStdString();
            scene.settle(250, 3000); // the loading line never stops moving
            ASSERT_TRUE(scene.save(shot(QStringLiteral("gallery/widgets-%1-%2").arg(QLatin1String(mode)).arg(size.width()))));
            const QJsonObject tree = scene.dump();
            for (const char *name : {"WidgetGalleryPage", "loadingLine", "ListItem", "CommonCard", "NullStatus",
                                     "ProxyEmptyIllustration", "CommonFloatingActionButton"}) {
                EXPECT_FALSE(ScreenKit::findInDump(tree, QString::fromLatin1(name)).isEmpty()) << name;
            }
            EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        }
    }
    Theme::instance()->setThemeMode(QStringLiteral("light"));
}

TEST(WidgetGallery, OpensTheListAndMapPagesAndShowsTheCompactButtons)
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Theme::instance()->setAnimationDuration(0);
    for (const char *mode : {"light", "dark"}) {
        for (const QSize size : {QSize(480, 900), QSize(1200, 1000)}) {
            ScreenKit::WarningTrap trap;
            Theme::instance()->setThemeMode(QString::fromLatin1(mode));
            ScreenKit::Scene scene(size);
            ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Widgets"), QStringLiteral("WidgetGallery")))
                << scene.errors().join('\n').toStdString();
            scene.settle(250, 3000);
            auto *nav = scene.find(QStringLiteral("galleryNavigator"));
            ASSERT_TRUE(nav);
            // Compact buttons beside the plain ones.
            QQuickItem *compactIcon = scene.find(QStringLiteral("galleryCompactIcon"));
            QQuickItem *compactFilled = scene.find(QStringLiteral("galleryCompactFilled"));
            ASSERT_TRUE(compactIcon && compactFilled);
            EXPECT_EQ(QSizeF(compactIcon->width(), compactIcon->height()), QSizeF(32, 32));
            EXPECT_EQ(compactFilled->height(), 32);

            const struct
            {
                const char *row, *page;
                int rows;
            } pages[] = {{"galleryListPageRow", "ListInputPage", 5}, {"galleryMapPageRow", "MapInputPage", 2}};
            for (const auto &p : pages) {
                SCOPED_TRACE(p.page);
                QQuickItem *row = scene.find(QString::fromLatin1(p.row));
                ASSERT_TRUE(row);
                QMetaObject::invokeMethod(row, "clicked");
                ASSERT_TRUE(QTest::qWaitFor([&] { return nav->property("depth").toInt() == 2; }, 15000));
                scene.settle(250, 3000);
                QQuickItem *page = scene.find(QString::fromLatin1(p.page));
                ASSERT_TRUE(page);
                EXPECT_EQ(page->property("editModel").value<QObject *>()->property("count").toInt(), p.rows);
                ASSERT_TRUE(scene.save(shot(QStringLiteral("gallery/%1-%2-%3").arg(QLatin1String(p.page), QLatin1String(mode)).arg(size.width()))));
                QMetaObject::invokeMethod(nav, "back");
                ASSERT_TRUE(QTest::qWaitFor([&] { return nav->property("depth").toInt() == 1; }, 15000));
                scene.settle(250, 3000);
            }
            EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        }
    }
    Theme::instance()->setThemeMode(QStringLiteral("light"));
}

TEST(CommonScaffold, FloatingButtonCollapsesWhileScrollingDownAndGrowsBack)
{
    ScreenKit::WarningTrap trap;
    Theme::instance()->setAnimationDuration(0);
    ScreenKit::Scene scene({400, 600});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Widgets
CommonScaffold {
    title: "Scroll"
    floatingActionButton: CommonFloatingActionButton { objectName: "fab"; iconName: "add"; label: "Add" }
    ListView {
        objectName: "list"
        anchors.fill: parent
        model: 100
        delegate: ListItem { required property int index; width: 400; title: "Row " + index }
    }
}
)")) << scene.errors().join('\n').toStdString();
    scene.settle();
    QQuickItem *fab = scene.find(QStringLiteral("fab"));
    ASSERT_TRUE(fab);
    EXPECT_TRUE(fab->property("extended").toBool());
    const qreal wide = fab->width();
    QQuickItem *list = scene.find(QStringLiteral("list"));
    // The flick and the button's change run on the real clock, which a loaded machine slows
    // down: wait for each state (a generous bound) rather than for a quiet moment.
    const auto settled = [&] { return !list->property("moving").toBool(); };
    // A flick's velocity is the finger's: a negative one moves the content up, towards the end.
    // (A positive one from the top only overshoots and springs back, whose way back reads as a
    // scroll down too - and made this test pass or fail by the timing of that spring.)
    QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fab->property("extended").toBool(); }, 30000))
        << "scrolled towards the end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fab->width() < wide; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    EXPECT_GT(list->property("contentY").toDouble(), 100);
    QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fab->property("extended").toBool(); }, 30000))
        << "scrolled back towards the start";
    EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(fab->width(), wide); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
