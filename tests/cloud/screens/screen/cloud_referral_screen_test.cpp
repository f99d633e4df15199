// The referral page on the real scene against the operator stand-in: its layout in both
// brightnesses at a narrow and a wide width (screenshots), and the transfer through its dialog.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "cloud_page_screen.h"
#include "screen_kit.h"
#include "theme/qml/theme.h"
#include "widgets/qml/routes.h"

namespace {

class CloudReferralScreen : public SignedInCloudScreen
{
protected:
    // Opens the page the Mine row opens, as it opens it.
    static QQuickItem *open(ScreenKit::Scene &scene)
    {
        QQuickItem *nav = scene.find("nav");
        // The address the Mine page's row asks for; the placeholder page would have no controller.
        const QString url = Routes::address(QStringLiteral("CloudInvitePage")).toString();
        EXPECT_EQ(url, "qrc:/Orvane/CloudReferral/CloudInvitePage.qml");
        const QVariantMap properties{{"title", "邀请返利"}};
        // The navigator is not animated, so the page is looked up right after the push without a
        // wait. A failed push shows as a null result, which the callers assert on.
        QMetaObject::invokeMethod(nav, "push", Q_ARG(QVariant, url), Q_ARG(QVariantMap, properties));
        return scene.find("CloudInvitePage");
    }
    // Needs the page to be there: a null page would be dereferenced, so call it only after open()
    // has returned an item.
    static QObject *controller(ScreenKit::Scene &scene) { return scene.find("CloudInvitePage")->findChild<QObject *>("cloudInviteViewModel"); }
    static QString value(ScreenKit::Scene &scene, const char *figure) { return scene.find(figure)->property("value").toString(); }

};

TEST_F(CloudReferralScreen, ThePageInBothBrightnessesNarrowAndWide)
{
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        ScreenKit::Scene scene({420, 820});
        ASSERT_TRUE(scene.loadSource(kCloudPageStack)) << scene.errors().join('\n').toStdString();
        ASSERT_TRUE(open(scene));
        // The view model is fetched again on each poll, and the two demo records must have arrived
        // before any figure is read.
        ASSERT_TRUE(waitUntil([&] { return !controller(scene)->property("loading").toBool()
                                           && controller(scene)->property("recordCount").toInt() == 2; }));
        for (const QSize size : {QSize(420, 820), QSize(1100, 760)}) {
            scene.resize(size);
            scene.settle();
            EXPECT_EQ(scene.find("cloudAppBarTitle")->property("text").toString(), "邀请返利");
            EXPECT_EQ(value(scene, "cloudInviteUsers"), "3");
            EXPECT_EQ(value(scene, "cloudInviteWithdrawable"), "36.00");
            EXPECT_EQ(value(scene, "cloudInviteConfirming"), "0.00");
            EXPECT_EQ(value(scene, "cloudInviteRate"), "20%");
            EXPECT_EQ(scene.find("cloudInviteCode")->property("text").toString(), CloudOperatorApi::kDemoInviteCode);
            EXPECT_EQ(scene.find("cloudInviteRecordCount")->property("text").toString(), "共 2 笔");
            EXPECT_FALSE(scene.find("cloudInviteNoRecords")->isVisible());
            EXPECT_FALSE(scene.find("cloudInviteLoading")->isVisible());
            QQuickItem *copy = scene.find("cloudInviteCopy");
            EXPECT_EQ(copy->width(), 100);
            EXPECT_EQ(copy->height(), 40);
            QQuickItem *transfer = scene.find("cloudInviteTransfer");
            EXPECT_TRUE(transfer->isVisible());
            // Right-aligned in its card, inside the page.
            QQuickItem *card = scene.find("cloudInviteFigures");
            // The button's right edge must meet the card's inner edge, 16 in from its right side,
            // within one pixel.
            EXPECT_NEAR(transfer->mapToScene({transfer->width(), 0}).x(), card->mapToScene({card->width() - 16, 0}).x(), 1.0);
            // In the 420 wide scene the card may reach x = 403 at most, and in the 1100 wide one x
            // = 1083.
            EXPECT_LE(card->mapToScene({card->width(), 0}).x(), size.width() - 17);
            QQuickItem *records = scene.find("cloudInviteRecordsCard");
            // The card keeps this least height even though it holds only two records.
            EXPECT_GE(records->height(), 180);
            scene.save(dir() + QStringLiteral("/referral-%1-%2").arg(size.width()).arg(mode));
        }
    }
}

TEST_F(CloudReferralScreen, ANewcomerSeesTheEmptyRecords)
{
    const auto account = cloud.api().account(CloudOperatorApi::kNewcomerEmail);
    // Replaces the demo session that the base fixture signed in. Both values change before a scene
    // is loaded, so the page asks for the newcomer's data from its first request.
    store().setString("token", account["token"].get<std::string>());
    store().setString("authData", account["auth_data"].get<std::string>());
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        ScreenKit::Scene scene({420, 820});
        ASSERT_TRUE(scene.loadSource(kCloudPageStack)) << scene.errors().join('\n').toStdString();
        ASSERT_TRUE(open(scene));
        // A record count of 0 can't show that the answer has come, as it is also the expected
        // result. The invite code can, because it is filled only by loaded data.
        ASSERT_TRUE(waitUntil([&] { return !controller(scene)->property("loading").toBool()
                                           && !controller(scene)->property("inviteCode").toString().isEmpty(); }));
        scene.settle();
        EXPECT_EQ(value(scene, "cloudInviteUsers"), "0");
        EXPECT_FALSE(scene.find("cloudInviteTransfer")->isVisible());
        EXPECT_TRUE(scene.find("cloudInviteNoRecords")->isVisible());
        EXPECT_EQ(scene.find("cloudInviteRecordCount")->property("text").toString(), "共 0 笔");
        scene.save(dir() + QStringLiteral("/referral-empty-%1").arg(mode));
    }
}

TEST_F(CloudReferralScreen, TheTransferGoesThroughItsDialog)
{
    ScreenKit::Scene scene({1000, 760});
    ASSERT_TRUE(scene.loadSource(kCloudPageStack)) << scene.errors().join('\n').toStdString();
    ASSERT_TRUE(open(scene));
    ASSERT_TRUE(waitUntil([&] { return controller(scene)->property("canTransfer").toBool()
                                       && !controller(scene)->property("loading").toBool(); }));
    scene.settle();
    QQuickItem *transfer = scene.find("cloudInviteTransfer");
    // A real click at the button's centre, in window coordinates, so it goes through hit testing
    // and needs the layout settled first. An item lying over the button would take the click and
    // the dialog would not open.
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, transfer->mapToScene({transfer->width() / 2, transfer->height() / 2}).toPoint());
    ASSERT_TRUE(waitUntil([&] { return scene.find("ConfirmDialog") != nullptr; }));
    scene.settle();
    EXPECT_EQ(scene.find("ConfirmDialog")->property("title").toString(), "提现到余额");
    EXPECT_EQ(scene.find("messageText")->property("text").toString(),
              "确认将可提现佣金 ￥36.00 转入账户余额？转化到余额之后可用来续费套餐。");
    EXPECT_EQ(scene.find("cancelButton")->property("text").toString(), "取消");
    EXPECT_EQ(scene.find("confirmButton")->property("text").toString(), "确认提现");
    scene.save(dir() + "/referral-transfer-dialog");

    QQuickItem *accept = scene.find("confirmButton");
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, accept->mapToScene({accept->width() / 2, accept->height() / 2}).toPoint());
    ASSERT_TRUE(waitUntil([&] { return notice() == "提现成功"; }));
    // The notice alone doesn't mean that the figures are up to date, so the test also waits until
    // loading has ended and nothing is left to transfer.
    ASSERT_TRUE(waitUntil([&] { return !controller(scene)->property("loading").toBool()
                                       && !controller(scene)->property("canTransfer").toBool(); }));
    scene.settle();
    EXPECT_FALSE(scene.find("ConfirmDialog"));
    EXPECT_FALSE(scene.find("cloudInviteTransfer")->isVisible());
    EXPECT_EQ(value(scene, "cloudInviteWithdrawable"), "0.00");
    EXPECT_EQ(scene.find("cloudToastText")->property("text").toString(), "提现成功");
    EXPECT_EQ(cloud.api().account(CloudOperatorApi::kDemoEmail)["balance"], 1250 + 3600);
    scene.save(dir() + "/referral-transferred");
}

} // namespace
