// The support ticket screens on the real scene against the operator stand-in: the list, the
// creation sheet and the conversation in both brightnesses at a narrow and a wide width
// (screenshots), a ticket created through the sheet, a reply, and a close through its dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QQuickItem>
#include <QTest>

#include "cloud/screens/cloud_ticket_text.h"
#include "cloud_page_screen.h"
#include "controller/global_state.h"
#include "screen_kit.h"
#include "theme/qml/theme.h"
#include "widgets/qml/routes.h"

namespace {

// Drives the ticket pages by object name in a scene built anew for each run. A test loads the page
// stack, pushes the list with open, waits with loaded until the view model has stopped loading,
// and then taps or reads items found by name. That wait has to come before cards or bubbles are
// read, and settle has to follow a resize before positions are measured. Requests are counted by
// path with hits, so a test can tell a fresh load from what was already on screen.
class CloudTicketScreen : public SignedInCloudScreen
{
protected:
    static QQuickItem *open(ScreenKit::Scene &scene)
    {
        // The address the Mine page's row asks for; the placeholder page would have no controller.
        const QString url = Routes::address(QStringLiteral("CloudTicketPage")).toString();
        EXPECT_EQ(url, "qrc:/Orvane/CloudTickets/CloudTicketPage.qml");
        const QVariantMap properties{{"title", "Feedback"}};
        // The call is matched by name and argument types at run time and its result is not looked
        // at. A push that did not happen shows up as a null page, which is why callers assert on
        // what open returns.
        QMetaObject::invokeMethod(scene.find("nav"), "push", Q_ARG(QVariant, url), Q_ARG(QVariantMap, properties));
        return scene.find("CloudTicketPage");
    }
    static void tap(ScreenKit::Scene &scene, QQuickItem *item)
    {
        // In a helper this assertion leaves only tap, not the test that called it; the test then
        // stops at its next wait, as the expected page or dialog does not come.
        ASSERT_TRUE(item);
        // A real mouse event at the item's centre, in scene coordinates: an item of 100 by 40 at
        // (16, 200) is clicked at (66, 220). It goes through the window's normal delivery, so the
        // item must be on screen and uncovered to receive it.
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    }
    // Searches the page's QObject tree, which also reaches objects that are not items, such as the
    // view models. Null when the page or the object does not exist.
    static QObject *child(ScreenKit::Scene &scene, const char *page, const char *name)
    {
        QQuickItem *item = scene.find(page);
        return item ? item->findChild<QObject *>(name) : nullptr;
    }
    // False while the page or its controller does not exist yet, so it can be polled straight
    // after a push or a tap.
    static bool loaded(ScreenKit::Scene &scene, const char *page, const char *controller)
    {
        QObject *c = child(scene, page, controller);
        return c && !c->property("loading").toBool();
    }
    // Visible items of a name in the visual tree, in its order (list delegates have no QObject
    // parent to find them by).
    static QList<QQuickItem *> all(ScreenKit::Scene &scene, const QString &name)
    {
        QList<QQuickItem *> found;
        // A std::function because the lambda calls itself by name. isVisible is also false under a
        // hidden parent, so items of a hidden page or section are left out.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name && item->isVisible())
                found.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(scene.window()->contentItem());
        // Child order need not be screen order, so the items are sorted by their top edge. Index 0
        // is therefore the topmost card or the earliest bubble, which the tests rely on.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return found;
    }
    static void type(QQuickItem *box, const QString &text)
    {
        ASSERT_TRUE(box);
        // Sets the property instead of sending keys, so the Chinese text needs neither focus nor
        // an input method.
        box->setProperty("text", text);
    }

};

TEST_F(CloudTicketScreen, TheListSheetAndConversationInBothBrightnessesNarrowAndWide)
{
    for (const QString mode : {"light", "dark"}) {
        // Set before the scene is built, so the pages are created in the brightness they are
        // captured in.
        Theme::instance()->setThemeMode(mode);
        ScreenKit::Scene scene({420, 820});
        ASSERT_TRUE(scene.loadSource(kCloudPageStack)) << scene.errors().join('\n').toStdString();
        ASSERT_TRUE(open(scene));
        ASSERT_TRUE(waitUntil([&] { return loaded(scene, "CloudTicketPage", "cloudTicketListViewModel"); }));
        for (const QSize size : {QSize(420, 820), QSize(1100, 760)}) {
            scene.resize(size);
            scene.settle();
            const auto cards = all(scene, "cloudTicketCard");
            // An assertion rather than an expectation, because the lines below index both cards.
            ASSERT_EQ(cards.size(), 2);
            EXPECT_EQ(cards[0]->findChild<QQuickItem *>("cloudTicketCardTitle")->property("text").toString(),
                      "【客户端-Windows】6.6.0 无法连接");
            // The time comes from the formatter instead of being written out, so this checks that
            // the card shows the formatter's result, not the format itself.
            EXPECT_EQ(cards[1]->findChild<QQuickItem *>("cloudTicketCardSubtitle")->property("text").toString(),
                      "Low · Closed\n" + CloudTicketText::listTime(Json(1'727'000'000)));
            EXPECT_TRUE(scene.find("cloudTicketCreate")->isVisible());
            EXPECT_FALSE(scene.find("cloudTicketEmpty")->isVisible());
            scene.save(dir() + QStringLiteral("/tickets-%1-%2").arg(size.width()).arg(mode));
        }

        // The sheet: a bottom sheet when narrow, a side sheet when wide (chosen when it opens).
        for (const QSize size : {QSize(420, 820), QSize(1100, 760)}) {
            scene.resize(size);
            scene.settle();
            tap(scene, scene.find("cloudTicketCreate"));
            ASSERT_TRUE(waitUntil([&] { return scene.find("CloudTicketCreateSheet") != nullptr; }));
            scene.settle();
            QQuickItem *subject = scene.find("cloudTicketSubject");
            // The prefix is an item of its own beside the input, so the user's subject does not
            // contain it.
            EXPECT_EQ(subject->findChild<QQuickItem *>("prefix")->property("text").toString(),
                      CloudTicketText::subjectPrefix(global.state.packageInfo.version));
            EXPECT_TRUE(scene.find("cloudTicketLevel1")->property("selected").toBool());
            EXPECT_TRUE(scene.find("cloudTicketMessage")->findChild<QQuickItem *>("hint")->isVisible());
            scene.save(dir() + QStringLiteral("/ticket-create-%1-%2").arg(size.width()).arg(mode));
            // Leaves the sheet without submitting, so the list keeps its two tickets. The wait
            // below matters for the next size: a sheet still closing would satisfy the wait for a
            // new one.
            QMetaObject::invokeMethod(scene.find("nav"), "pop");
            ASSERT_TRUE(waitUntil([&] { return scene.find("CloudTicketCreateSheet") == nullptr; }));
        }
        scene.resize({420, 820});
        scene.settle();

        // value(0) gives null for an empty list, which tap reports, where an index would be out of
        // range.
        tap(scene, all(scene, "cloudTicketCard").value(0));
        ASSERT_TRUE(waitUntil([&] { return loaded(scene, "CloudTicketDetailPage", "cloudTicketDetailViewModel"); }));
        for (const QSize size : {QSize(420, 820), QSize(1100, 760)}) {
            scene.resize(size);
            scene.settle();
            EXPECT_EQ(all(scene, "cloudTicketBubble").size(), 2);
            // The user's message at the right, support's at the left, none wider than 78 %.
            const auto bubbles = all(scene, "cloudTicketBubble");
            // With the 16 pixel margin the right edge belongs at 404 in the 420 wide scene and at
            // 1084 in the 1100 wide one.
            EXPECT_NEAR(bubbles[0]->mapToScene({bubbles[0]->width(), 0}).x(), size.width() - 16, 1.0);
            EXPECT_NEAR(bubbles[1]->mapToScene({0, 0}).x(), 16, 1.0);
            // The limit is 327.6 at 420 and 858 at 1100; the extra half pixel allows for rounding.
            for (QQuickItem *bubble : bubbles)
                EXPECT_LE(bubble->width(), size.width() * 0.78 + 0.5);
            EXPECT_TRUE(scene.find("cloudTicketReplyRow")->isVisible());
            EXPECT_TRUE(scene.find("cloudTicketCloseButton")->isVisible());
            scene.save(dir() + QStringLiteral("/ticket-conversation-%1-%2").arg(size.width()).arg(mode));
        }
    }
}

TEST_F(CloudTicketScreen, ATicketIsCreatedThroughTheSheet)
{
    ScreenKit::Scene scene({420, 820});
    ASSERT_TRUE(scene.loadSource(kCloudPageStack)) << scene.errors().join('\n').toStdString();
    ASSERT_TRUE(open(scene));
    ASSERT_TRUE(waitUntil([&] { return loaded(scene, "CloudTicketPage", "cloudTicketListViewModel"); }));
    // Taken after the first load has ended, so a higher count later means the list was fetched
    // again.
    const int before = hits("/api/v1/user/ticket/fetch");
    tap(scene, scene.find("cloudTicketCreate"));
    ASSERT_TRUE(waitUntil([&] { return scene.find("CloudTicketCreateSheet") != nullptr; }));
    scene.settle();

    // Without a message nothing is sent.
    tap(scene, scene.find("cloudTicketSubmit"));
    ASSERT_TRUE(waitUntil([&] { return notice() == "Please enter your feedback"; }));
    // The outer spaces are deliberate: the title expected at the end has none, so the subject must
    // be trimmed before it is joined to the prefix.
    type(scene.find("cloudTicketSubject")->findChild<QQuickItem *>("input"), "  线路问题 ");
    type(scene.find("cloudTicketMessage")->findChild<QQuickItem *>("input"), "晚上八点以后很慢");
    // Moves the choice away from the preselected level 1; the new card has to show this one as
    // High.
    tap(scene, scene.find("cloudTicketLevel2"));
    EXPECT_TRUE(scene.find("cloudTicketLevel2")->property("selected").toBool());
    scene.settle();
    scene.save(dir() + "/ticket-create-filled");
    tap(scene, scene.find("cloudTicketSubmit"));

    ASSERT_TRUE(waitUntil([&] { return scene.find("CloudTicketCreateSheet") == nullptr; }));
    // Two tickets were there before, so three include the new one. Waiting for the load to end as
    // well keeps the cards read below from belonging to a list still in progress.
    ASSERT_TRUE(waitUntil([&] { return all(scene, "cloudTicketCard").size() == 3
                                       && loaded(scene, "CloudTicketPage", "cloudTicketListViewModel"); }));
    EXPECT_GT(hits("/api/v1/user/ticket/fetch"), before);
    EXPECT_EQ(notice(), "Feedback submitted");
    const QString prefix = CloudTicketText::subjectPrefix(global.state.packageInfo.version);
    EXPECT_EQ(all(scene, "cloudTicketCard")[2]->findChild<QQuickItem *>("cloudTicketCardTitle")->property("text").toString(),
              prefix + "线路问题");
    // Only the start is compared, since the time on the second line depends on when the test runs.
    EXPECT_TRUE(all(scene, "cloudTicketCard")[2]->findChild<QQuickItem *>("cloudTicketCardSubtitle")
                    ->property("text").toString().startsWith("High · Awaiting reply\n"));
}

TEST_F(CloudTicketScreen, AReplyAndAConfirmedClose)
{
    ScreenKit::Scene scene({1000, 760});
    ASSERT_TRUE(scene.loadSource(kCloudPageStack)) << scene.errors().join('\n').toStdString();
    ASSERT_TRUE(open(scene));
    ASSERT_TRUE(waitUntil([&] { return loaded(scene, "CloudTicketPage", "cloudTicketListViewModel"); }));
    scene.settle();
    tap(scene, all(scene, "cloudTicketCard").value(0));
    ASSERT_TRUE(waitUntil([&] { return loaded(scene, "CloudTicketDetailPage", "cloudTicketDetailViewModel"); }));
    scene.settle();
    EXPECT_EQ(scene.find("CloudTicketDetailPage")->findChild<QQuickItem *>("cloudAppBarTitle")->property("text").toString(),
              "【客户端-Windows】6.6.0 无法连接");

    QQuickItem *input = scene.find("cloudTicketReply")->findChild<QQuickItem *>("input");
    type(input, "  谢谢，已经好了  ");
    tap(scene, scene.find("cloudTicketSend"));
    // Two messages were there before, so the third bubble is the reply.
    ASSERT_TRUE(waitUntil([&] { return all(scene, "cloudTicketBubble").size() == 3; }));
    EXPECT_EQ(input->property("text").toString(), "");
    // The new bubble alone does not prove that the controller has finished. Closing starts only
    // after busy has dropped, so the two actions do not overlap.
    ASSERT_TRUE(waitUntil([&] { return !child(scene, "CloudTicketDetailPage", "cloudTicketDetailViewModel")->property("busy").toBool(); }));
    scene.settle();
    scene.save(dir() + "/ticket-replied");

    // Counted just before closing, so that the loads from opening the pages are not taken for the
    // reload awaited below.
    const int listLoads = hits("/api/v1/user/ticket/fetch");
    tap(scene, scene.find("cloudTicketCloseButton"));
    ASSERT_TRUE(waitUntil([&] { return scene.find("ConfirmDialog") != nullptr; }));
    scene.settle();
    EXPECT_EQ(scene.find("ConfirmDialog")->property("title").toString(), "Close feedback");
    // The dismissing button is the one labelled Close, while confirmButton closes the ticket.
    // Finding them by object name keeps the two apart.
    EXPECT_EQ(scene.find("cancelButton")->property("text").toString(), "Close");
    scene.save(dir() + "/ticket-close-dialog");
    tap(scene, scene.find("confirmButton"));

    // The page leaves by itself and the list loads again, showing the ticket closed.
    ASSERT_TRUE(waitUntil([&] { return scene.find("CloudTicketDetailPage") == nullptr; }));
    // Needs two more requests on this path than before the tap, for example 6 after 4; one alone
    // does not end the wait.
    ASSERT_TRUE(waitUntil([&] { return hits("/api/v1/user/ticket/fetch") >= listLoads + 2
                                       && loaded(scene, "CloudTicketPage", "cloudTicketListViewModel"); }));
    scene.settle();
    EXPECT_TRUE(all(scene, "cloudTicketCard")[0]->findChild<QQuickItem *>("cloudTicketCardSubtitle")
                    ->property("text").toString().startsWith("Medium · Closed\n"));

    // A closed ticket's conversation is read-only.
    tap(scene, all(scene, "cloudTicketCard").value(0));
    ASSERT_TRUE(waitUntil([&] { return loaded(scene, "CloudTicketDetailPage", "cloudTicketDetailViewModel"); }));
    scene.settle();
    // The row and the button still exist on a closed ticket and are only hidden, so find has to
    // return them here.
    EXPECT_FALSE(scene.find("cloudTicketReplyRow")->isVisible());
    EXPECT_FALSE(scene.find("cloudTicketCloseButton")->isVisible());
    scene.save(dir() + "/ticket-closed");
}

} // namespace
