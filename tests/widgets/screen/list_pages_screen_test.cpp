// The list and map editing pages as a user meets them: add and edit through the add dialog with
// its unique and empty checks, selection with select all and delete, reset after confirmation,
// drag reordering, the back action clearing a selection first, and the value the page is left
// with.
#include <QColor>
#include <QQuickItem>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include "navigator_screen.h"
#include "shots.h"

namespace {

using ScreenKit::findBelow;

// Opens the list and map pages in a navigator without motion, drives them with mouse events and
// text set on the dialog fields, and judges them by what is visible. The fixture pushes a page
// with the host's record function as result callback, so leaving the page fills result and raises
// pops. Its lookups walk the visible item tree afresh on each call, so they follow rows that were
// added, moved or deleted. open, click and drag settle the scene before returning; after
// nav->back() a test must settle before it reads the result. Steps inside a test build on the list
// the earlier steps left.
const QByteArray kListPagesHost = stillNavigatorHost(R"(
    property var result
    property int pops: 0
    function record(v) { result = v; pops += 1 }
)");

const QString kListPage = QStringLiteral("qrc:/Orvane/Widgets/ListInputPage.qml");
const QString kMapPage = QStringLiteral("qrc:/Orvane/Widgets/MapInputPage.qml");

// Map pages take and return a list of such two-field maps. One QVariantMap from key to value would
// sort by key and lose the entry order that the tests compare.
QVariantMap entry(const QString &key, const QString &value)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

class ListPagesScreen : public NavigatorScreen
{
protected:
    // The host QML is loaded in the base's SetUp, not here, so nav is null until the test body
    // runs.
    ListPagesScreen() : NavigatorScreen(kListPagesHost, QSize(420, 760)) {}

    // Pushes a page over home and returns its content item, or null when the push gave no route,
    // which callers turn into a failure with ASSERT_TRUE.
    QQuickItem *open(const QString &page, const QVariant &items)
    {
        const QJSValue record = hostFunction("record");
        PageRoute *route = nav->push(page, {{QStringLiteral("title"), QStringLiteral("Hosts")}, {QStringLiteral("items"), items}},
                                     record);
        scene.settle();
        return route ? route->content() : nullptr;
    }
    // Both values live on the host's root item, not on the page. They outlast the page that set
    // them, and pops goes on counting when a test opens a second page.
    int pops() const { return scene.page()->property("pops").toInt(); }
    QVariant result() const { return scene.page()->property("result"); }

    // The visible rows of the open page, top to bottom.
    QList<QQuickItem *> rows() const
    {
        // Breadth-first walk from the window's content item. A found row is not searched further,
        // so nothing inside a row can be taken for another row.
        QList<QQuickItem *> found;
        QList<QQuickItem *> queue{scene.window()->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            // Skipping a hidden item drops its whole subtree, which keeps rows of a covered page
            // out of the result.
            if (!item->isVisible())
                continue;
            if (item->objectName() == QStringLiteral("CommonSelectedInputListItem"))
                found.append(item);
            else
                queue.append(item->childItems());
        }
        // The walk yields item tree order, which need not be screen order once rows have been
        // dragged. Sorting by scene y makes keys() report what a user reads from top to bottom.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }
    // On a list page a row's key is the text itself, on a map page it is the entry's key, so the
    // same check serves both.
    QStringList keys() const
    {
        QStringList list;
        for (QQuickItem *row : rows())
            list.append(row->property("key").toString());
        return list;
    }
    QQuickItem *row(const QString &key) const
    {
        // With duplicates the topmost match wins: in a, b, c, b asking for "b" gives the second
        // row.
        for (QQuickItem *r : rows())
            if (r->property("key").toString() == key)
                return r;
        // Recorded as a failure here because a function that returns a value cannot use ASSERT.
        // The null then stops callers that assert on the item.
        ADD_FAILURE() << "no row " << key.toStdString();
        return nullptr;
    }
    // The visible item with the object name (the page's own buttons are hidden, not removed).
    QQuickItem *shown(const QString &name) const
    {
        // scene.find also returns hidden items, as the keyField check on the list page relies on.
        // This walk is for questions about what the user can see.
        QList<QQuickItem *> queue{scene.window()->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            // Visibility is tested before the name, so a hidden item with the same name is passed
            // over and the search goes on to a visible one.
            if (!item->isVisible())
                continue;
            if (item->objectName() == name)
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    }
    QStringList shownActions() const
    {
        QStringList names;
        // The names come out in this fixed order, not in screen order. Expected lists must be
        // written in the same order, and a match says nothing about layout.
        for (const char *name : {"deleteButton", "resetButton", "selectAllButton", "addButton"})
            if (shown(QString::fromLatin1(name)))
                names.append(QString::fromLatin1(name));
        return names;
    }
    void click(QQuickItem *item)
    {
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(item);
        // Mouse events take window positions, so the item's centre is mapped to the scene. A 32 x
        // 32 button at (380, 10) is clicked at (396, 26).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, centre.toPoint());
        scene.settle();
    }
    void clickNamed(const QString &name)
    {
        // Looking up visible items only makes a hidden button fail by name here, instead of a
        // click landing on whatever lies at its position.
        QQuickItem *item = shown(name);
        ASSERT_TRUE(item) << name.toStdString();
        click(item);
    }
    void toggle(const QString &key)
    {
        QQuickItem *r = row(key);
        ASSERT_TRUE(r);
        // Goes through the check mark and not the row body, because a tap on the body opens the
        // edit dialog while nothing is selected.
        click(findBelow(r, QStringLiteral("check")));
    }
    // Fills the open add dialog and confirms; the dialog's shown messages afterwards.
    QStringList fillAndConfirm(const QString &value, const std::optional<QString> &key = std::nullopt)
    {
        QQuickItem *dialog = scene.find(QStringLiteral("AddDialog"));
        if (!dialog) {
            // An empty list is also the answer for accepted input, so a missing dialog has to be
            // reported separately.
            ADD_FAILURE() << "no add dialog";
            return {};
        }
        // No key leaves the key field as it is; an empty key clears it. The list page uses the
        // first, the map page's empty key check the second.
        if (key)
            scene.find(QStringLiteral("keyField"))->setProperty("text", *key);
        scene.find(QStringLiteral("valueField"))->setProperty("text", value);
        click(scene.find(QStringLiteral("confirmButton")));
        // Accepted input closes the dialog, so neither message is found and the list is empty.
        // Refused input leaves it open, and the next call fills the same dialog again. A key
        // message comes before a value message.
        QStringList messages;
        for (const char *name : {"keyError", "valueError"})
            if (QQuickItem *message = shown(QString::fromLatin1(name)))
                messages.append(message->property("text").toString());
        return messages;
    }
    // Presses a row until it lifts, moves it by `dy` and drops it.
    void drag(QQuickItem *r, double dy)
    {
        ASSERT_TRUE(r);
        // Taken once, before the row lifts. The moves are measured from this fixed point and not
        // from the row, which travels with the pointer.
        const QPoint start = r->mapToScene(QPointF(40, r->height() / 2)).toPoint();
        QTest::mousePress(scene.window(), Qt::LeftButton, {}, start);
        // The moves have to wait until the row reports dragging; before that the press has not yet
        // become a drag.
        ASSERT_TRUE(QTest::qWaitFor([&] { return r->property("dragging").toBool(); }, 15000)) << "a long press lifts the row";
        const int steps = 8;
        // Moves in eighths, so the list sees the pointer pass over the rows between. For a dy of
        // 80 the offsets are 10, 20 and so on to 80, and the release falls on the last one.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(scene.window(), start + QPoint(0, int(dy * i / steps)));
        // Lets the list take in the last move before the drop.
        scene.settle();
        QTest::mouseRelease(scene.window(), Qt::LeftButton, {}, start + QPoint(0, int(dy)));
        scene.settle();
    }

};

TEST_F(ListPagesScreen, ListPageAddsEditsAndRefusesDuplicatesAndEmptyTexts)
{
    QQuickItem *page = open(kListPage, QStringList{"a", "b", "c"});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QStringLiteral("ListInputPage"));
    EXPECT_EQ(keys(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(shownActions(), QStringList{"addButton"}) << "unchanged and nothing selected: only Add";

    clickNamed(QStringLiteral("addButton"));
    EXPECT_EQ(findBelow(scene.find(QStringLiteral("AddDialog")), QStringLiteral("title"))->property("text").toString(),
              QStringLiteral("Add"));
    EXPECT_FALSE(scene.find(QStringLiteral("keyField"))->isVisible()) << "a list page asks for the value only";
    // The refused texts leave the dialog open, so this call and the next two work on one dialog
    // without tapping Add again.
    EXPECT_EQ(fillAndConfirm(QStringLiteral("b")), QStringList{"Current Value already exists"});
    EXPECT_EQ(fillAndConfirm(QString()), QStringList{"Value cannot be empty"});
    EXPECT_EQ(fillAndConfirm(QStringLiteral("B")), QStringList()) << "equality is exact: case counts";
    EXPECT_FALSE(scene.find(QStringLiteral("AddDialog")));
    // A new text goes to the end, whatever its sorting place would be.
    EXPECT_EQ(keys(), (QStringList{"a", "b", "c", "B"}));
    // Reset appears now because the list differs from the one the page was opened with.
    EXPECT_EQ(shownActions(), (QStringList{"resetButton", "addButton"}));

    // A tap edits: the dialog holds the text; keeping it unchanged is accepted.
    click(row(QStringLiteral("c")));
    EXPECT_EQ(findBelow(scene.find(QStringLiteral("AddDialog")), QStringLiteral("title"))->property("text").toString(),
              QStringLiteral("Edit"));
    EXPECT_EQ(scene.find(QStringLiteral("valueField"))->property("text").toString(), QStringLiteral("c"));
    // The unique check must leave out the row being edited, or confirming without a change would
    // be refused as a duplicate of itself.
    EXPECT_EQ(fillAndConfirm(QStringLiteral("c")), QStringList());
    click(row(QStringLiteral("c")));
    // "a" belongs to another row and is refused. The dialog stays open, and the next line gives
    // the same edit an accepted text.
    EXPECT_EQ(fillAndConfirm(QStringLiteral("a")), QStringList{"Current Value already exists"});
    EXPECT_EQ(fillAndConfirm(QStringLiteral("c2")), QStringList());
    EXPECT_EQ(keys(), (QStringList{"a", "b", "c2", "B"}));

    // A dismissed dialog changes nothing.
    clickNamed(QStringLiteral("addButton"));
    scene.find(QStringLiteral("valueField"))->setProperty("text", QStringLiteral("zzz"));
    // Closes only the dialog, since it is the top route; the list page below stays open with its
    // list untouched.
    nav->back();
    scene.settle();
    EXPECT_FALSE(scene.find(QStringLiteral("AddDialog")));
    EXPECT_EQ(keys(), (QStringList{"a", "b", "c2", "B"}));

    // Leaving hands back the list, once.
    nav->back();
    scene.settle();
    // The dialogs opened and closed above did not call record, so the one call comes from the page
    // itself.
    EXPECT_EQ(pops(), 1);
    EXPECT_EQ(result().toStringList(), (QStringList{"a", "b", "c2", "B"}));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ListPagesScreen, SelectionSelectAllDeleteResetAndBackClearingTheSelectionFirst)
{
    // The start list holds "b" twice on purpose: the unique check guards what is entered in the
    // dialog, not the items a page is opened with.
    ASSERT_TRUE(open(kListPage, QStringList{"a", "b", "c", "b"}));
    toggle(QStringLiteral("a"));
    toggle(QStringLiteral("c"));
    // A selection swaps the whole bar: Delete and Select all take the place of Reset and Add.
    EXPECT_EQ(shownActions(), (QStringList{"deleteButton", "selectAllButton"}));
    std::vector<bool> selected;
    for (QQuickItem *r : rows())
        selected.push_back(r->property("selected").toBool());
    EXPECT_EQ(selected, (std::vector<bool>{true, false, true, false}));

    // While selecting, a tap on a row toggles it instead of editing.
    click(row(QStringLiteral("c")));
    EXPECT_FALSE(scene.find(QStringLiteral("AddDialog")));
    EXPECT_FALSE(row(QStringLiteral("c"))->property("selected").toBool());
    // Selects c again, so that Select all starts from a partial selection of a and c.
    toggle(QStringLiteral("c"));

    // Select all selects everything; with everything selected it clears.
    clickNamed(QStringLiteral("selectAllButton"));
    for (QQuickItem *r : rows())
        EXPECT_TRUE(r->property("selected").toBool());
    clickNamed(QStringLiteral("selectAllButton"));
    EXPECT_EQ(shownActions(), QStringList{"addButton"});

    // Delete removes every occurrence of the selected texts and empties the selection.
    toggle(QStringLiteral("a"));
    // This ticks the upper "b" only, but the selection holds texts, so the lower one goes too: a,
    // b, c, b becomes c.
    toggle(QStringLiteral("b"));
    clickNamed(QStringLiteral("deleteButton"));
    EXPECT_EQ(keys(), QStringList{"c"});
    EXPECT_EQ(shownActions(), (QStringList{"resetButton", "addButton"}));

    // Reset asks first; cancelled it keeps the changes, confirmed it restores the start.
    clickNamed(QStringLiteral("resetButton"));
    QQuickItem *question = scene.find(QStringLiteral("ConfirmDialog"));
    ASSERT_TRUE(question);
    EXPECT_EQ(findBelow(question, QStringLiteral("messageText"))->property("text").toString(),
              QStringLiteral("The current page has changes. Are you sure you want to reset?"));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("list-pages/reset-question"))));
    clickNamed(QStringLiteral("cancelButton"));
    EXPECT_EQ(keys(), QStringList{"c"});
    clickNamed(QStringLiteral("resetButton"));
    // The add dialog's button has this name too; the lookup is clear because just one of the
    // dialogs is open at a time.
    clickNamed(QStringLiteral("confirmButton"));
    EXPECT_EQ(keys(), (QStringList{"a", "b", "c", "b"}));
    EXPECT_EQ(shownActions(), QStringList{"addButton"});

    // The back action with a selection only clears it; the next one leaves with the list.
    toggle(QStringLiteral("a"));
    nav->back();
    scene.settle();
    // Depth counts home as well, so 2 means the page is still open.
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(pops(), 0);
    EXPECT_EQ(shownActions(), QStringList{"addButton"});
    // The top bar's back button goes the same way.
    clickNamed(QStringLiteral("backButton"));
    EXPECT_EQ(pops(), 1);
    EXPECT_EQ(result().toStringList(), (QStringList{"a", "b", "c", "b"})) << "unchanged lists are handed back too";

    // Deleting everything shows the empty state.
    ASSERT_TRUE(open(kListPage, QStringList{"only"}));
    toggle(QStringLiteral("only"));
    clickNamed(QStringLiteral("deleteButton"));
    EXPECT_TRUE(rows().isEmpty());
    QQuickItem *empty = shown(QStringLiteral("NullStatus"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(findBelow(empty, QStringLiteral("label"))->property("text").toString(), QStringLiteral("No data"));
    nav->back();
    scene.settle();
    EXPECT_EQ(result().toStringList(), QStringList());
}

TEST_F(ListPagesScreen, DraggingARowReordersTheList)
{
    ASSERT_TRUE(open(kListPage, QStringList{"1", "2", "3"}));
    // Read from a laid-out row, so the drag distances follow the row's real size.
    const double rowHeight = rows().first()->height();
    // From the top to the end: 2, 3, 1.
    drag(row(QStringLiteral("1")), 2 * rowHeight + 6);
    EXPECT_EQ(keys(), (QStringList{"2", "3", "1"}));
    // Up by one: 2, 1, 3.
    drag(row(QStringLiteral("1")), -rowHeight - 6);
    EXPECT_EQ(keys(), (QStringList{"2", "1", "3"}));
    // Dropped where it was: nothing changes, and the row sits in its place again.
    QQuickItem *three = row(QStringLiteral("3"));
    const double y = three->mapToScene(QPointF()).y();
    // 10 px is enough to move the lifted row but not to trade places with its neighbour.
    drag(three, 10);
    EXPECT_EQ(keys(), (QStringList{"2", "1", "3"}));
    EXPECT_DOUBLE_EQ(row(QStringLiteral("3"))->mapToScene(QPointF()).y(), y);
    EXPECT_EQ(shownActions(), (QStringList{"resetButton", "addButton"}));
    nav->back();
    scene.settle();
    EXPECT_EQ(result().toStringList(), (QStringList{"2", "1", "3"}));
}

TEST_F(ListPagesScreen, MapPageChecksKeysEditsEntriesAndHandsBackTheEntriesInOrder)
{
    QQuickItem *page = open(kMapPage, QVariantList{entry("x", "1"), entry("y", "2")});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QStringLiteral("MapInputPage"));
    EXPECT_EQ(keys(), (QStringList{"x", "y"}));
    EXPECT_EQ(findBelow(row(QStringLiteral("y")), QStringLiteral("subtitle"))->property("text").toString(),
              QStringLiteral("2"));

    clickNamed(QStringLiteral("addButton"));
    EXPECT_TRUE(scene.find(QStringLiteral("keyField"))->isVisible());
    // Each refused call breaks one rule only, so exactly one message is expected: first a taken
    // key, then an empty value, then an empty key.
    EXPECT_EQ(fillAndConfirm(QStringLiteral("9"), QStringLiteral("x")), QStringList{"Current Key already exists"});
    EXPECT_EQ(fillAndConfirm(QString(), QStringLiteral("z")), QStringList{"Value cannot be empty"});
    EXPECT_EQ(fillAndConfirm(QStringLiteral("3"), QString()), QStringList{"Key cannot be empty"});
    EXPECT_EQ(fillAndConfirm(QStringLiteral("3"), QStringLiteral("z")), QStringList());

    // Editing keeps the entry's place; its own key is allowed.
    click(row(QStringLiteral("x")));
    EXPECT_EQ(scene.find(QStringLiteral("keyField"))->property("text").toString(), QStringLiteral("x"));
    EXPECT_EQ(scene.find(QStringLiteral("valueField"))->property("text").toString(), QStringLiteral("1"));
    EXPECT_EQ(fillAndConfirm(QStringLiteral("11"), QStringLiteral("x")), QStringList());
    // An entry replaced through Edit counts as a change even when it reads the same.
    EXPECT_EQ(shownActions(), (QStringList{"resetButton", "addButton"}));

    // z was added last, so the order is x, y, z, and two rows up plus 6 px puts it first.
    drag(row(QStringLiteral("z")), -2 * rows().first()->height() - 6);
    EXPECT_EQ(keys(), (QStringList{"z", "x", "y"}));
    ASSERT_TRUE(scene.save(shot(QStringLiteral("list-pages/map-edited"))));

    // Selection holds keys: deleting y removes that entry only.
    toggle(QStringLiteral("y"));
    clickNamed(QStringLiteral("deleteButton"));
    // Deleting emptied the selection, so this single back action leaves the page instead of
    // clearing first.
    nav->back();
    scene.settle();
    EXPECT_EQ(pops(), 1);
    // Both the drag and the edit show in the result: z comes first, and x carries 11 instead of
    // its starting 1.
    EXPECT_EQ(result().toList(), (QVariantList{entry("z", "3"), entry("x", "11")}));
}

TEST_F(ListPagesScreen, ActionsAreCompactTonalIconButtonsThenCompactFilledButtons)
{
    ASSERT_TRUE(open(kListPage, QStringList{"a", "b"}));
    // Checks one icon button and one filled button as a pair. It runs once for the bar without a
    // selection and once for the bar with one.
    const auto checkBar = [&](const QString &icon, const QString &filled) {
        QQuickItem *iconButton = shown(icon);
        QQuickItem *filledButton = shown(filled);
        ASSERT_TRUE(iconButton && filledButton);
        // The compact icon theme: 32 x 32, a 20 px icon, 4 px across; drawn filled tonal.
        EXPECT_EQ(QSizeF(iconButton->width(), iconButton->height()), QSizeF(32, 32));
        EXPECT_EQ(iconButton->property("iconSize").toDouble(), 20);
        EXPECT_EQ(iconButton->property("leftPadding").toDouble(), 4);
        EXPECT_EQ(findBelow(iconButton, QStringLiteral("background"))->property("color").value<QColor>(),
                  Theme::instance()->property("secondaryContainer").value<QColor>());
        // The compact filled theme: 32 high, 8 px across.
        EXPECT_EQ(filledButton->height(), 32);
        EXPECT_EQ(filledButton->property("leftPadding").toDouble(), 8);
        // Icon button, its 2 px gap, the bar's 4 px gap, the filled button, the bar's 4 px gap, the
        // page's 8 px gap, and the bar's trailing 8 px.
        const double iconRight = iconButton->mapToScene(QPointF(iconButton->width(), 0)).x();
        const double filledLeft = filledButton->mapToScene(QPointF()).x();
        // The 2 px and 4 px gaps between the two buttons add up to 6.
        EXPECT_DOUBLE_EQ(filledLeft - iconRight, 6);
        // 4 + 8 + 8 px make 20, so in this 420 px window the filled button ends at x = 400.
        EXPECT_DOUBLE_EQ(scene.window()->width() - filledButton->mapToScene(QPointF(filledButton->width(), 0)).x(), 20);
        // Both buttons are 32 high, so a point 16 px below each top lies on its centre line; half
        // a pixel is allowed for rounding.
        EXPECT_NEAR(iconButton->mapToScene(QPointF(0, 16)).y(), filledButton->mapToScene(QPointF(0, 16)).y(), 0.5)
            << "one line";
    };
    QQuickItem *add = shown(QStringLiteral("addButton"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->height(), 32);
    // Add keeps the same 20 px when it stands alone, so it does not shift when Reset appears
    // beside it.
    EXPECT_DOUBLE_EQ(scene.window()->width() - add->mapToScene(QPointF(add->width(), 0)).x(), 20);

    clickNamed(QStringLiteral("addButton"));
    // The added row is what brings up Reset, the icon button of the first pair.
    EXPECT_EQ(fillAndConfirm(QStringLiteral("c")), QStringList());
    checkBar(QStringLiteral("resetButton"), QStringLiteral("addButton"));
    toggle(QStringLiteral("a"));
    checkBar(QStringLiteral("deleteButton"), QStringLiteral("selectAllButton"));
}

TEST_F(ListPagesScreen, PagesInLightAndDarkNarrowAndWide)
{
    for (const char *mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        for (const QSize size : {QSize(420, 760), QSize(1100, 760)}) {
            // Resized before the pages open, because a route takes its kind from the width at the
            // push.
            scene.resize(size);
            scene.settle();
            // Gives each image its own name, such as "-light-420". Two modes, two sizes and four
            // images a round make 16 files.
            const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(mode)).arg(size.width());
            ASSERT_TRUE(open(kListPage, QStringList{"localhost", "*.lan", "127.0.0.1/8", "a-very-long-domain-name.example.internal.corp"}));
            toggle(QStringLiteral("*.lan"));
            ASSERT_TRUE(scene.save(shot(QStringLiteral("list-pages/list-selecting") + suffix)));
            // Two back actions are needed: the first only clears the selection of "*.lan", the
            // second leaves the page.
            nav->back();
            nav->back();
            scene.settle();
            ASSERT_TRUE(open(kMapPage, QVariantList{entry("www.example.com", "127.0.0.1"), entry("geosite:cn", "https://doh.pub/dns-query")}));
            ASSERT_TRUE(scene.save(shot(QStringLiteral("list-pages/map") + suffix)));
            clickNamed(QStringLiteral("addButton"));
            ASSERT_TRUE(scene.save(shot(QStringLiteral("list-pages/map-add-dialog") + suffix)));
            // Here the first back action closes the add dialog and the second leaves the map page.
            nav->back();
            nav->back();
            scene.settle();
            ASSERT_TRUE(open(kListPage, QStringList()));
            ASSERT_TRUE(scene.save(shot(QStringLiteral("list-pages/list-empty") + suffix)));
            nav->back();
            scene.settle();
            // Each round must end on home alone, or the next one would stack its pages on
            // leftovers.
            EXPECT_EQ(nav->depth(), 1);
        }
    }
}

} // namespace
