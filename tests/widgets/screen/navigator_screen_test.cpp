// The navigator, sheets and dialogs as a user meets them: the route a push takes at a given
// width and keeps after a resize, the value a page or dialog is closed with, and the sheet forms.
#include <QQuickItem>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "shots.h"
#include "theme/qml/theme.h"
#include "widgets/qml/base_navigator.h"

namespace {

// Pushes pages, sheets, popups and dialogs onto a navigator in a real window and checks the route
// kind, the geometry and the value handed back. Each test builds its own scene and warning trap,
// loads a small QML host, finds the navigator in it and ends by expecting no QML warnings. Most
// pushes pass the host's record function, which appends to results in the order routes close and
// stores the word "null" for a missing value. Unlike the still host, this navigator keeps its
// motion, so tests wait for a route's progress or the depth before they look at the outcome.
const QByteArray kNavigatorHost = R"(
import QtQuick
import Orvane.Widgets
import Orvane.Controls
Item {
    id: root
    property var results: []
    property alias nav: nav
    property Component detail: Component {
        CommonScaffold {
            title: "Detail"
            property string sheetType: ""
            Text { text: "detail body" }
        }
    }
    property Component sheet: Component {
        AdaptiveSheetScaffold {
            title: "Sheet"
            implicitWidth: 300
            Text { text: "sheet body" }
        }
    }
    function record(v) { results = results.concat([v === null ? "null" : v]) }
    BaseNavigator {
        id: nav
        objectName: "navigator"
        anchors.fill: parent
        initialPage: Component { CommonScaffold { objectName: "home"; title: "Home" } }
    }
}
)";

// The fixture holds no scene, because the tests need different window sizes and one of them a
// different host. The helpers are static and take the scene they work on.
class NavigatorScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        // This stops the theme's animations, but routes keep their own durations, such as 300 ms
        // for a slide, so opened and depthIs are still needed.
        Theme::instance()->setAnimationDuration(0);
    }

    static BaseNavigator *navigator(ScreenKit::Scene &scene)
    {
        return qobject_cast<BaseNavigator *>(scene.find(QStringLiteral("navigator")));
    }
    // Under a loaded machine a quiet spell can come before the motion ends: wait for the state.
    static bool opened(ScreenKit::Scene &scene, PageRoute *route)
    {
        // A null route gives false at once instead of being followed. Otherwise the wait ends at
        // full progress or after 15 seconds, and the scene is settled in both cases.
        const bool done = route && QTest::qWaitFor([&] { return route->progress() >= 1.0; }, 15000);
        scene.settle();
        return done;
    }
    static bool depthIs(ScreenKit::Scene &scene, BaseNavigator *nav, int depth)
    {
        // Depth counts the first page, so 1 means that only home is left.
        const bool done = QTest::qWaitFor([&] { return nav->depth() == depth; }, 15000);
        scene.settle();
        return done;
    }
    // A route closed without a value still adds the entry "null", so tests can tell a dismissal
    // from a callback that was not called.
    static QVariantList results(ScreenKit::Scene &scene) { return scene.page()->property("results").toList(); }
    // Gives the QML component in a QVariant, the form push and openSheet are called with; the C++
    // push test casts it back to a QQmlComponent.
    static QVariant component(ScreenKit::Scene &scene, const char *name) { return scene.page()->property(name); }
    static QJSValue recorder(ScreenKit::Scene &scene)
    {
        // Wraps the root item as a script value to reach its record function, which the navigator
        // then calls with the route's result.
        return scene.engine().toScriptValue(scene.page()).property(QStringLiteral("record"));
    }
};

TEST_F(NavigatorScreen, RouteKindIsFixedAtPushAndAPopHandsBackItsValue)
{
    ScreenKit::WarningTrap trap;
    // 500 px is narrow enough for the mobile form, which the first push depends on.
    ScreenKit::Scene scene({500, 700});
    ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->isMobile());

    PageRoute *slide = nav->push(component(scene, "detail"), {}, recorder(scene));
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->kind(), PageRoute::Kind::SlidePage);
    EXPECT_EQ(slide->openDuration(), 300);
    // The page below is expected offstage only once the slide has finished, so the visibility
    // check further down needs this wait.
    ASSERT_TRUE(opened(scene, slide));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("navigator/slide-500-light"))));
    ASSERT_TRUE(scene.find(QStringLiteral("CommonRoute")));
    EXPECT_DOUBLE_EQ(slide->progress(), 1.0);
    EXPECT_FALSE(nav->routeAt(0)->frame()->isVisible()) << "the covered page is offstage";

    // Wider: the open page keeps its route; the next push fades.
    scene.resize({1000, 700});
    scene.settle();
    EXPECT_FALSE(nav->isMobile());
    // The resize changed isMobile but not the open route; the kind was settled when the page was
    // pushed.
    EXPECT_EQ(slide->kind(), PageRoute::Kind::SlidePage);
    PageRoute *fade = nav->push(component(scene, "detail"), {}, recorder(scene));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->kind(), PageRoute::Kind::FadePage);
    EXPECT_EQ(fade->openDuration(), 200);
    ASSERT_TRUE(opened(scene, fade));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("navigator/fade-1000-light"))));
    EXPECT_EQ(scene.find(QStringLiteral("CommonDesktopRoute"))->opacity(), 1.0);

    // The fade page pops with a value; the slide page pops through the back button (no value)
    // and still leaves with its shared-axis motion.
    EXPECT_TRUE(nav->pop(QStringLiteral("picked")));
    // Three routes were open, so the pop leaves home and the slide page.
    EXPECT_TRUE(depthIs(scene, nav, 2));
    // The slide page was covered by the fade page and has to be brought back on screen.
    EXPECT_TRUE(slide->frame()->isVisible());
    QQuickItem *back = nullptr;
    for (QQuickItem *item : slide->content()->findChildren<QQuickItem *>(QStringLiteral("backButton")))
        back = item;
    ASSERT_TRUE(back && back->isVisible()) << "a page above the first shows a back button";
    // Raises the button's signal directly, so the test depends on what the button does and not on
    // where it sits.
    QMetaObject::invokeMethod(back, "clicked");
    // Checked without settling: closing must be set as soon as the pop begins, while the route is
    // still on its way out.
    EXPECT_TRUE(slide->closing());
    // The window is 1000 px wide by now, yet the page leaves with the 300 ms of a slide and not
    // the 200 ms of a fade.
    EXPECT_EQ(slide->closeDuration(), 300);
    EXPECT_TRUE(depthIs(scene, nav, 1));
    // Entries stand in closing order: the fade page's value first, then the slide page that left
    // through its back button.
    EXPECT_EQ(results(scene), (QVariantList{QStringLiteral("picked"), QStringLiteral("null")}));
    EXPECT_FALSE(nav->pop()) << "the first page stays";
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(NavigatorScreen, CppPushAwaitsTheResult)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    BaseNavigator::Page page;
    page.component = qvariant_cast<QQmlComponent *>(component(scene, "detail"));
    // The outer optional tells whether the await has finished, the inner one whether the page gave
    // a value. A dismissed page would set the outer and leave the inner empty.
    std::optional<std::optional<QVariant>> got;
    // The coroutine reaches got, nav and page through this lambda's captures, so the lambda must
    // outlive it. Calling a temporary lambda instead would leave those captures dangling after the
    // first suspension.
    auto run = [&]() -> QCoro::Task<void> { got = co_await nav->pushPage(page); };
    // A QCoro task starts running when it is called, so the page is already pushed here. Holding
    // the task keeps it until the result arrives.
    auto task = run();
    scene.settle();
    // The page is still open, so the coroutine must be suspended and got untouched.
    EXPECT_FALSE(got.has_value());
    ASSERT_TRUE(BaseNavigator::of(nav->currentItem()) == nav);
    // Takes the attached object of the page's own item, the same way a page in QML reaches the
    // navigator it sits in.
    auto *attached = qobject_cast<NavigatorAttached *>(qmlAttachedPropertiesObject<BaseNavigator>(nav->currentItem()));
    ASSERT_TRUE(attached);
    EXPECT_TRUE(attached->pop(42));
    // There is no settle after the pop, so the awaiting coroutine has to resume before pop
    // returns.
    ASSERT_TRUE(got.has_value());
    // A missing value would turn into 0 here and fail against 42.
    EXPECT_EQ(got->value_or(QVariant()).toInt(), 42);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(NavigatorScreen, SideSheetOnWideWindowsBottomSheetOnNarrowOnesDismissGivesNoValue)
{
    for (const char *mode : {"light", "dark"}) {
        // Made before the scene, so warnings raised while the QML loads are caught as well.
        ScreenKit::WarningTrap trap;
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        ScreenKit::Scene scene({1000, 700});
        ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
        BaseNavigator *nav = navigator(scene);

        // A wide sheet would be 500; the side sheet holds it to 360 at the right edge.
        PageRoute *side = nav->openSheet(component(scene, "sheet"), {{QStringLiteral("implicitWidth"), 500}},
                                         recorder(scene));
        ASSERT_TRUE(side);
        EXPECT_EQ(side->kind(), PageRoute::Kind::SideSheet);
        ASSERT_TRUE(opened(scene, side));
        ASSERT_TRUE(scene.save(shot(QStringLiteral("navigator/side-sheet-1000-") + QLatin1String(mode))));
        const QJsonObject tree = scene.dump();
        const QJsonObject sheet = ScreenKit::findInDump(tree, QStringLiteral("SideSheet"));
        EXPECT_DOUBLE_EQ(sheet[QStringLiteral("width")].toDouble(), 360);
        // With a width of 360 the sheet must start at x = 640 to end at the window's right edge.
        EXPECT_DOUBLE_EQ(sheet[QStringLiteral("x")].toDouble() + 360, 1000);
        const QJsonObject barrier = ScreenKit::findInDump(tree, QStringLiteral("barrier"));
        // The barrier spans the full window, including the part under the sheet.
        EXPECT_DOUBLE_EQ(barrier[QStringLiteral("width")].toDouble(), 1000);
        // The first two digits are the alpha: 8A is 138, and 138 / 255 is about 0.54.
        EXPECT_EQ(barrier[QStringLiteral("colors")].toObject()[QStringLiteral("color")].toString(), QStringLiteral("#8A000000")) << "54 % black";
        // The content is told which form it is shown in; the extend test reads "page" from the
        // same property.
        EXPECT_EQ(side->content()->property("sheetType").toString(), QStringLiteral("sideSheet"));
        QQuickItem *close = scene.find(QStringLiteral("closeButton"));
        ASSERT_TRUE(close && close->isVisible()) << "no actions: a close button";

        // A tap on the barrier closes it with no value.
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, QPoint(100, 300));
        EXPECT_TRUE(depthIs(scene, nav, 1));

        // The sheet's form is chosen when it opens, so the window has to be narrow before the next
        // call.
        scene.resize({500, 700});
        scene.settle();
        PageRoute *bottom = nav->openSheet(component(scene, "sheet"), {}, recorder(scene));
        ASSERT_TRUE(bottom);
        EXPECT_EQ(bottom->kind(), PageRoute::Kind::BottomSheet);
        ASSERT_TRUE(opened(scene, bottom));
        ASSERT_TRUE(scene.save(shot(QStringLiteral("navigator/bottom-sheet-500-") + QLatin1String(mode))));
        const QJsonObject narrow = scene.dump();
        const QJsonObject bottomSheet = ScreenKit::findInDump(narrow, QStringLiteral("BottomSheet"));
        // In a window 700 px high the sheet starts below 300, so it rests at the bottom and does
        // not fill the height.
        EXPECT_GT(bottomSheet[QStringLiteral("y")].toDouble(), 300);
        EXPECT_TRUE(ScreenKit::findInDump(narrow, QStringLiteral("dragHandle"))[QStringLiteral("visible")].toBool());
        EXPECT_TRUE(nav->back());
        EXPECT_TRUE(depthIs(scene, nav, 1));
        // Both ways out leave an entry: the first is from the tap on the barrier, the second from
        // the back action.
        EXPECT_EQ(results(scene), (QVariantList{QStringLiteral("null"), QStringLiteral("null")}));
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
    }
    // The theme is one shared instance and this fixture has no TearDown, so the dark mode of the
    // last round would carry over into later tests.
    Theme::instance()->setThemeMode(QStringLiteral("light"));
}

TEST_F(NavigatorScreen, ExtendIsAPageOnMobileOrWhenAskedElseASideSheetOfTheGivenWidth)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    // The content asks for 600 and maxWidth allows 480, so the sheet is 480 wide. Here the given
    // limit counts, not the 360 that holds a plain side sheet.
    PageRoute *wide = nav->openExtend(component(scene, "sheet"), {{QStringLiteral("implicitWidth"), 600}}, {},
                                      {{QStringLiteral("maxWidth"), 480}, {QStringLiteral("blur"), false}});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->kind(), PageRoute::Kind::SideSheet);
    ASSERT_TRUE(opened(scene, wide));
    EXPECT_DOUBLE_EQ(scene.find(QStringLiteral("SideSheet"))->width(), 480);
    EXPECT_FALSE(scene.find(QStringLiteral("blur"))->isVisible());
    nav->pop();
    scene.settle();
    // The page option wins over the width: at 1000 px this would otherwise be a side sheet. It
    // fades because the window is wide.
    PageRoute *page = nav->openExtend(component(scene, "sheet"), {}, {}, {{QStringLiteral("page"), true}});
    EXPECT_EQ(page->kind(), PageRoute::Kind::FadePage);
    EXPECT_EQ(page->content()->property("sheetType").toString(), QStringLiteral("page"));
    nav->pop();
    scene.settle();
    scene.resize({500, 700});
    scene.settle();
    // On a narrow window the content becomes a page even though a sheet width is given.
    PageRoute *mobile = nav->openExtend(component(scene, "sheet"), {}, {}, {{QStringLiteral("maxWidth"), 480}});
    EXPECT_EQ(mobile->kind(), PageRoute::Kind::SlidePage);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

// A menu item closes its menu first and then runs its action: a sheet it opens pictures (and
// blurs) the page beneath, not the menu on its way out.
TEST_F(NavigatorScreen, ASheetOpenedWhileAMenuClosesBlursThePageBeneath)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    PageRoute *menu = nav->openPopup(component(scene, "sheet"), scene.find(QStringLiteral("home")), {}, {});
    ASSERT_TRUE(opened(scene, menu));
    // Nothing settles between this pop and openSheet, because the sheet has to open while the menu
    // is still closing.
    ASSERT_TRUE(nav->pop());
    ASSERT_TRUE(menu->closing());
    PageRoute *sheet = nav->openSheet(component(scene, "sheet"), {}, {});
    ASSERT_TRUE(sheet);
    // The sheet must take home's frame as the page beneath it, although the closing menu was the
    // route pushed just before.
    EXPECT_EQ(sheet->below(), nav->routeAt(0)->frame());
    ASSERT_TRUE(opened(scene, sheet));
    // Home and the sheet make 2; a menu that lingered would make 3.
    EXPECT_TRUE(depthIs(scene, nav, 2)) << "the menu is gone";
    QQuickItem *blur = sheet->frame()->findChild<QQuickItem *>(QStringLiteral("blur"));
    ASSERT_TRUE(blur);
    EXPECT_TRUE(blur->isVisible());
    // The blurred picture may become ready after the sheet has opened, so this is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return blur->property("ready").toBool(); }, 15000));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(NavigatorScreen, InputDialogShowsItsMessageAfterAnInvalidEditAndHandsBackUntrimmedText)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({800, 600});
    ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    // The validator returns the message to show, or an empty string for valid text. The outer
    // brackets make the script evaluate to the function itself.
    QJSValue validator = scene.engine().evaluate(QStringLiteral("(t => t.trim().length === 0 ? 'Required' : '')"));
    PageRoute *route = nav->openDialog(QUrl(QStringLiteral("qrc:/Orvane/Widgets/InputDialog.qml")),
                                       {{QStringLiteral("title"), QStringLiteral("Name")},
                                        {QStringLiteral("value"), QStringLiteral("abc")},
                                        {QStringLiteral("validator"), QVariant::fromValue(validator)}},
                                       recorder(scene));
    ASSERT_TRUE(opened(scene, route));
    QQuickItem *dialog = route->content();
    EXPECT_DOUBLE_EQ(ScreenKit::findInDump(scene.dump(), QStringLiteral("content"))[QStringLiteral("width")].toDouble(), 300);
    QQuickItem *error = scene.find(QStringLiteral("errorText"));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isVisible()) << "no message before the first edit";
    // No resetValue was given, so there is nothing to reset to. The second dialog below gives one
    // and shows the button.
    EXPECT_FALSE(scene.find(QStringLiteral("resetButton"))->isVisible());

    QQuickItem *field = scene.find(QStringLiteral("field"));
    field->forceActiveFocus();
    // Selects the whole "abc", so the space replaces it. The text is then a single space, which
    // trims to nothing and is refused.
    QTest::keyClick(scene.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(scene.window(), Qt::Key_Space);
    scene.settle();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("Required"));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("navigator/input-dialog-invalid-light"))));
    // Calls submit on the dialog directly, which shows that the check belongs to submitting and
    // not only to a button or key.
    QMetaObject::invokeMethod(dialog, "submit");
    EXPECT_FALSE(route->closing()) << "an invalid text keeps the dialog open";

    // Typed after the space still in the field, these keys make " x ", which is valid because it
    // trims to "x". Return then submits it.
    QTest::keyClick(scene.window(), Qt::Key_X);
    QTest::keyClick(scene.window(), Qt::Key_Space);
    QTest::keyClick(scene.window(), Qt::Key_Return);
    scene.settle();
    // A single entry also shows that the refused submit handed nothing back.
    EXPECT_EQ(results(scene), (QVariantList{QStringLiteral(" x ")})) << "untrimmed";

    // Dismissed by the barrier: no value.
    nav->openDialog(QUrl(QStringLiteral("qrc:/Orvane/Widgets/InputDialog.qml")),
                    {{QStringLiteral("value"), QStringLiteral("a")}, {QStringLiteral("resetValue"), QStringLiteral("b")}},
                    recorder(scene));
    scene.settle();
    EXPECT_TRUE(scene.find(QStringLiteral("resetButton"))->isVisible());
    // The dialog stands clear of the window's corner, so this point hits the barrier.
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, QPoint(10, 10));
    scene.settle();
    EXPECT_EQ(results(scene).size(), 2);
    EXPECT_EQ(results(scene).last().toString(), QStringLiteral("null"));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

// The keyboard reaches an input dialog's field as soon as it opens; Esc closes the dialog, a
// side sheet, a bottom sheet and a popup without a value (a dialog opened as not dismissible
// stays), and the keyboard goes back to where it was.
TEST_F(NavigatorScreen, TypingGoesToTheOpenedFieldAndEscClosesDialogsAndSheets)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kNavigatorHost)) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    PageRoute *dialog = nav->openDialog(QUrl(QStringLiteral("qrc:/Orvane/Widgets/InputDialog.qml")),
                                        {{QStringLiteral("value"), QString()}}, recorder(scene));
    ASSERT_TRUE(opened(scene, dialog));
    // The keys go to the window, and no field is given focus first. They arrive in the text only
    // if the dialog took the focus as it opened.
    for (const char key : {'a', 'b', 'c'})
        QTest::keyClick(scene.window(), key);
    QTest::keyClick(scene.window(), Qt::Key_Return);
    ASSERT_TRUE(depthIs(scene, nav, 1));
    EXPECT_EQ(results(scene), (QVariantList{QStringLiteral("abc")}));

    QQuickItem *home = scene.find(QStringLiteral("home"));
    // Gives the focus a known holder, so the loop can check that each closed route returns it
    // there.
    home->forceActiveFocus();
    // Each row names a route, the window size it needs and how to open it. The side and bottom
    // sheet rows make the same call and differ only in width.
    const struct
    {
        const char *name;
        QSize size;
        std::function<PageRoute *()> open;
    } routes[] = {
        {"dialog", {1000, 700},
         [&] { return nav->openDialog(QUrl(QStringLiteral("qrc:/Orvane/Widgets/InputDialog.qml")), {}, recorder(scene)); }},
        {"side sheet", {1000, 700}, [&] { return nav->openSheet(component(scene, "sheet"), {}, recorder(scene)); }},
        {"bottom sheet", {500, 700}, [&] { return nav->openSheet(component(scene, "sheet"), {}, recorder(scene)); }},
        {"popup", {1000, 700}, [&] { return nav->openPopup(component(scene, "sheet"), home, {}, recorder(scene)); }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.name);
        // Resized before the route opens, since its form is fixed at that moment and does not
        // follow a later resize.
        scene.resize(r.size);
        scene.settle();
        PageRoute *route = r.open();
        ASSERT_TRUE(opened(scene, route));
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        EXPECT_TRUE(depthIs(scene, nav, 1));
        EXPECT_EQ(results(scene).last().toString(), QStringLiteral("null"));
        // Checked after the route has gone. Without this, typing would reach nothing once a dialog
        // had been closed.
        EXPECT_TRUE(home->hasActiveFocus());
    }
    PageRoute *kept = nav->openDialog(QUrl(QStringLiteral("qrc:/Orvane/Widgets/InputDialog.qml")), {}, recorder(scene),
                                      {{QStringLiteral("dismissible"), false}});
    ASSERT_TRUE(opened(scene, kept));
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    // Gives a wrongly accepted Esc time to take effect before the depth is read; 2 means home and
    // the dialog are both there.
    scene.settle();
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_FALSE(kept->closing());
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

// A top-level page's navigator hands its first page a title; when the title changes (the language
// renamed the navigation label) the open page follows, also with another page above it.
TEST_F(NavigatorScreen, TheFirstPageFollowsTheTitleItWasMadeWith)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 700});
    // Uses its own host because the title must come from a binding: initialProperties reads the
    // root item's label, so a new label gives the navigator a new set of properties.
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Widgets
Item {
    property string label: "Mine"
    property Component detail: Component { CommonScaffold { title: "Detail"; property string sheetType: "" } }
    BaseNavigator {
        objectName: "navigator"
        anchors.fill: parent
        initialPage: Component { CommonScaffold { objectName: "first"; property string label; title: "own" } }
        initialProperties: ({ label: "tools", title: parent.label })
    }
}
)")) << scene.errors().join('\n').toStdString();
    BaseNavigator *nav = navigator(scene);
    ASSERT_TRUE(nav);
    QQuickItem *first = scene.find(QStringLiteral("first"));
    ASSERT_TRUE(first);
    // The handed title replaces the page's own "own".
    EXPECT_EQ(first->property("title").toString(), QStringLiteral("Mine"));
    // The page's label property gets "tools" and has nothing to do with the root item's label,
    // which feeds the title.
    EXPECT_EQ(first->property("label").toString(), QStringLiteral("tools"));

    // Only the root item's label is written; the page is reached through the binding and the
    // navigator.
    scene.page()->setProperty("label", QStringLiteral("マイページ"));
    scene.settle();
    EXPECT_EQ(first->property("title").toString(), QStringLiteral("マイページ"));

    // Pushed without properties or a callback, so this page has no tie to the changing label.
    PageRoute *detail = nav->push(scene.page()->property("detail"));
    ASSERT_TRUE(opened(scene, detail));
    scene.page()->setProperty("label", QStringLiteral("Моё"));
    scene.settle();
    // The first page is covered now and still takes the new title, so it is already right when the
    // user comes back to it.
    EXPECT_EQ(first->property("title").toString(), QStringLiteral("Моё"));
    EXPECT_EQ(detail->content()->property("title").toString(), QStringLiteral("Detail")) << "pages above keep theirs";
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
