// The rules of the widget library that pages rely on: dialog sizes, field messages, the reorder
// index convention, the popup clamp, the route motion and the blur.
#include <QImage>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "widgets/cpu_blur.h"
#include "widgets/dialog_size.h"
#include "widgets/field_validators.h"
#include "widgets/list_edit_logic.h"
#include "widgets/popup_layout.h"
#include "widgets/route_motion.h"

namespace {

// Loads the en-US texts before each test, for the tests that compare whole messages. Those that
// check only sizes, indexes or pixels use plain TEST.
class English : public ::testing::Test
{
protected:
    void SetUp() override { AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"}); }
};

// The expected values are the measured size less 40, the width held within 100 to 300 and the
// height within 120 to 500. A 300 x 150 view gives 260 and, as 110 is under the floor, 120. A
// dimension of 0 or 1 counts as unmeasured: {1, 700} with a 330 wide window takes 330 - 40 = 290
// for the width but keeps its own height, capped at 500.
TEST(DialogSize, FitsTheViewAndFallsBackToTheWindowWhileUnmeasured)
{
    const struct
    {
        QSizeF view, window;
        double width, maxHeight;
    } cases[] = {
        {{800, 600}, {1, 1}, 300, 500},
        {{300, 150}, {1, 1}, 260, 120},
        {{100, 100}, {1, 1}, 100, 120},   // width floor 100, height floor 120
        {{0, 0}, {800, 600}, 300, 500},   // not measured: the window stands in
        {{1, 700}, {330, 300}, 290, 500}, // each dimension on its own
        {{500, 1}, {330, 300}, 300, 260},
        {{340, 540}, {9, 9}, 300, 500},
    };
    for (const auto &c : cases) {
        const auto size = dialogContentSize(c.view, c.window);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.view.width() << "x" << c.view.height();
        EXPECT_DOUBLE_EQ(size.maxHeight, c.maxHeight) << c.view.width() << "x" << c.view.height();
    }
}

TEST_F(English, FieldMessagesOwnValidatorFirstThenEmptyThenUnique)
{
    // Refuses the empty text as well as "x", so that one row has both errors to choose from and
    // shows which is reported.
    const FieldValidator refusesX = [](const std::string &t) -> std::optional<std::string> {
        if (t == "x" || t.empty())
            return std::string("no x");
        return std::nullopt;
    };
    const struct
    {
        std::string text;
        FieldValidator own;
        std::string kind;
        std::optional<std::string> error;
    } cases[] = {
        {"", nullptr, "Key", "Key cannot be empty"},
        {"", nullptr, "Value", "Value cannot be empty"},
        {"", refusesX, "Value", "no x"}, // the field's own error wins over the empty check
        {"x", refusesX, "Value", "no x"},
        {" ", nullptr, "Value", std::nullopt}, // a space is not empty
        {"a", refusesX, "Key", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldValidators::addDialogField(c.text, c.own, c.kind), c.error) << "'" << c.text << "'";

    const std::vector<std::string> items{"a", "B", "c "};
    // The third argument is the value being edited, or nothing when adding. It excuses only
    // itself: "a" may stay "a", but changing "a" to "B" still meets the other item.
    EXPECT_EQ(FieldValidators::unique("a", items, std::nullopt, "Value"), "Current Value already exists");
    EXPECT_EQ(FieldValidators::unique("a", items, std::string("a"), "Value"), std::nullopt) << "editing unchanged";
    EXPECT_EQ(FieldValidators::unique("b", items, std::nullopt, "Value"), std::nullopt) << "case counts";
    EXPECT_EQ(FieldValidators::unique("c", items, std::nullopt, "Value"), std::nullopt) << "spaces count";
    EXPECT_EQ(FieldValidators::unique("B", items, std::string("a"), "Key"), "Current Key already exists");
}

// `to` is a gap in the list as it was before the item was taken out. Moving down, the item's own
// removal shifts the gap by one: for 0 -> 3, "1" is removed and put back at index 2, the end of
// what is left. Moving up, `to` is used as it is.
TEST(ListEditing, ReorderIndexConvention)
{
    const std::vector<std::string> items{"1", "2", "3"};
    const struct
    {
        int from, to;
        std::vector<std::string> order;
    } cases[] = {
        {0, 3, {"2", "3", "1"}}, // dragged to the end of a three-item list
        {0, 2, {"2", "1", "3"}}, // a later target shifts up by one
        {2, 0, {"3", "1", "2"}},
        {1, 1, {"1", "2", "3"}},
        {1, 2, {"1", "2", "3"}}, // dropped just below itself: no move
        {2, 1, {"1", "3", "2"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListEditing::reordered(items, c.from, c.to), c.order) << c.from << "->" << c.to;
}

TEST_F(English, ListPageSelectionDeleteResetAndBack)
{
    // "b" is there twice on purpose: the selection goes by value, so the steps below show where
    // equal items are treated together and where only the first one is.
    auto state = ListEditLogic::forList({"a", "b", "c", "b"});
    EXPECT_FALSE(state.changed());
    state.toggleSelected("b");
    state.toggleSelected("c");
    // This call changes the state as well as answering: true means a selection was there and has
    // now been dropped. That is why the same call gives false right after.
    EXPECT_TRUE(state.backClearsSelection()) << "back with a selection only clears it";
    EXPECT_TRUE(state.selection().empty());
    EXPECT_FALSE(state.backClearsSelection()) << "the next back leaves the page";

    // The selection is empty again at this point, so these toggles select; on a selected value
    // they would deselect.
    state.toggleSelected("b");
    state.toggleSelected("c");
    state.deleteSelected();
    EXPECT_EQ(state.listResult(), (std::vector<std::string>{"a"})) << "every occurrence goes";
    EXPECT_TRUE(state.selection().empty());
    EXPECT_TRUE(state.changed());

    state.reset();
    EXPECT_FALSE(state.changed());
    state.selectAll();
    // Four items but three distinct values, and the selection holds values.
    EXPECT_EQ(state.selection().size(), 3u);
    state.selectAll();
    EXPECT_TRUE(state.selection().empty()) << "select all with everything selected clears";

    // Same index convention as above: a b c b becomes b c b a, and moving index 3 to 0 restores a
    // b c b. The list is compared by content, so no trace of the two moves is left.
    state.reorder(0, 4);
    EXPECT_TRUE(state.changed());
    state.reorder(3, 0);
    EXPECT_FALSE(state.changed()) << "an order changed and changed back counts as unchanged on a list page";

    EXPECT_EQ(state.uniqueKeyError("c", std::nullopt), "Current Value already exists");
    EXPECT_EQ(state.uniqueKeyError("c", std::string("c")), std::nullopt);
    // With an old value the item is replaced where it stands, and the second "b" stays. Without
    // one, the new value goes to the end.
    state.addOrEdit(std::string("b"), "z");
    EXPECT_EQ(state.listResult(), (std::vector<std::string>{"a", "z", "c", "b"})) << "the first equal item is edited";
    state.addOrEdit(std::nullopt, "new");
    EXPECT_EQ(state.listResult().back(), "new");
}

// Unlike the list page, where equal content means unchanged, a replaced entry counts as a change
// even though the resulting pairs are the same. Selection and deletion go by key.
TEST_F(English, MapPageComparesEntriesByIdentity)
{
    auto state = ListEditLogic::forMap({{"k1", "v1"}, {"k2", "v2"}});
    EXPECT_EQ(state.uniqueKeyError("k1", std::nullopt), "Current Key already exists");
    state.addOrEdit(std::string("k1"), "k1", "v1");
    EXPECT_TRUE(state.changed()) << "an entry replaced through Edit is a change even when equal";
    EXPECT_EQ(state.mapResult(), (std::vector<std::pair<std::string, std::string>>{{"k1", "v1"}, {"k2", "v2"}}));
    state.toggleSelected("k2");
    state.deleteSelected();
    EXPECT_EQ(state.mapResult().size(), 1u);
}

// The target is the anchor plus (48, -8) and marks the popup's top-right corner, so x is the
// target less the popup's width. "middle" gives 300 + 48 - 200 = 148 and 200 - 8 = 192. The far
// limits keep 16 free: 800 - 200 - 16 = 584 and 600 - 150 - 16 = 434. For a popup larger than the
// area those limits turn negative, and the near edge at 0 wins.
TEST(PopupLayout, ClampsAtAllFourEdges)
{
    const QSizeF area(800, 600);
    const QSizeF popup(200, 150);
    const struct
    {
        const char *name;
        QPointF anchor;
        QPointF position;
    } cases[] = {
        {"top-left", {0, 0}, {0, 0}},                 // right edge at 48, but not left of 0; not above 0
        {"middle", {300, 200}, {148, 192}},           // top-right corner at anchor + (48, -8)
        {"right edge", {780, 200}, {584, 192}},       // 16 free on the right
        {"bottom edge", {300, 590}, {148, 434}},      // 16 free below
        {"bottom-right", {790, 590}, {584, 434}},
        {"left edge", {100, 300}, {0, 292}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PopupLayout::place(area, popup, PopupLayout::target(c.anchor)), c.position) << c.name;
    // Larger than the window: the placement still works, at the near edge.
    EXPECT_EQ(PopupLayout::place(QSizeF(100, 100), QSizeF(300, 300), QPointF(50, 50)), QPointF(0, 0));
    // The extra offset of the opening moves the target.
    EXPECT_EQ(PopupLayout::target({10, 20}, {5, 5}), QPointF(63, 17));
}

TEST(RouteMotion, KindsDurationsAndPlacements)
{
    using namespace RouteMotion;
    // 600 itself still counts as mobile; the wide layout's fade starts at 601.
    EXPECT_EQ(pageKindFor(isMobileWidth(600)), Kind::slidePage);
    EXPECT_EQ(pageKindFor(isMobileWidth(601)), Kind::fadePage);
    EXPECT_EQ(openDuration(Kind::slidePage), 300);
    EXPECT_EQ(closeDuration(Kind::slidePage), 300);
    EXPECT_EQ(openDuration(Kind::fadePage), 200);
    EXPECT_EQ(openDuration(Kind::sideSheet), 300);
    EXPECT_EQ(closeDuration(Kind::sideSheet), 200);

    EXPECT_EQ(fadePage(0.25), (PagePlacement{0, 0.25}));
    // The first argument is the page's own progress, the second that of the page covering it. The
    // page comes in from +offset, rests at 0 and leaves to -offset, transparent at both ends.
    EXPECT_EQ(slidePage(1, 0), (PagePlacement{0, 1}));
    EXPECT_EQ(slidePage(0, 0).dx, kSharedAxisOffset);
    EXPECT_EQ(slidePage(0, 0).opacity, 0);
    EXPECT_EQ(slidePage(1, 1).dx, -kSharedAxisOffset) << "a page covered by a new one has moved left";
    EXPECT_EQ(slidePage(1, 1).opacity, 0);

    // The sheet is placed by its left edge, the view's width less the shown part: 1000 - 360 x 1 =
    // 640 when open, and 1000, just outside the view, when closed.
    EXPECT_DOUBLE_EQ(sideSheetX(1000, 360, 0), 1000);
    EXPECT_DOUBLE_EQ(sideSheetX(1000, 360, 1), 640);
    // The smallest of the view's width, the content's width and the limit: 360, 200 and 300 in
    // these three rows.
    EXPECT_DOUBLE_EQ(sideSheetWidth(1000, 500, 360), 360);
    EXPECT_DOUBLE_EQ(sideSheetWidth(1000, 200, 360), 200) << "narrower content keeps its width";
    EXPECT_DOUBLE_EQ(sideSheetWidth(300, 500, 360), 300);
    EXPECT_NEAR(barrierOpacity(1), 0.54, 1e-9);
    EXPECT_NEAR(barrierOpacity(0), 0, 1e-9);
}

TEST(CpuBlur, KeepsFlatAreasAndSmoothsEdgesWithoutDarkeningBorders)
{
    // Averaging one colour gives that colour back, unless samples beyond the border are taken as
    // black or transparent. The corners would show that first; the middle pixel is there for
    // comparison.
    QImage flat(40, 30, QImage::Format_ARGB32);
    flat.fill(qRgb(200, 100, 50));
    const QImage blurredFlat = CpuBlur::gaussian(flat).convertToFormat(QImage::Format_ARGB32);
    for (QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(blurredFlat.pixel(p), qRgb(200, 100, 50)) << "mirrored edges keep the border's colour";

    QImage edge(40, 10, QImage::Format_ARGB32);
    edge.fill(qRgb(0, 0, 0));
    // A hard step from black to white between columns 19 and 20.
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x)
            edge.setPixel(x, y, qRgb(255, 255, 255));
    const QImage blurred = CpuBlur::gaussian(edge).convertToFormat(QImage::Format_ARGB32);
    // Both sides of the step must move towards each other: column 19 was 0 and column 20 was 255.
    // The outer columns, some 20 pixels away, must keep their exact values, which limits how far
    // the blur may reach and checks the borders again.
    EXPECT_GT(qRed(blurred.pixel(19, 5)), 60);
    EXPECT_LT(qRed(blurred.pixel(20, 5)), 200);
    EXPECT_EQ(qRed(blurred.pixel(0, 5)), 0);
    EXPECT_EQ(qRed(blurred.pixel(39, 5)), 255);
}

} // namespace
