// Dialogs that code without a screen asks for, shown by the windowed application's screen host on
// the root navigator: their texts, their buttons' answers, and the fallback to a notice.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "cloud/cloud_links.h"
#include "ddns/ddns_debug_text.h"
#include "controller/global_state.h"
#include "support/scoped_global_state.h"
#include "shell/qml/windowed_screen_host.h"
#include "shell_screen_support.h"
#include "support/async_test.h"
#include "widgets/qml/base_navigator.h"

namespace {

using namespace ShellScreen;

// The root navigator is the scene's page itself, so scene.page() can be handed straight to the
// Shell. Without animation a dialog is in place, or gone, once the scene has settled.
const QByteArray kRoot = R"(
import QtQuick
import Orvane.Widgets
BaseNavigator {
    objectName: "rootNavigator"
    animated: false
    initialPage: Component { CommonScaffold { title: "Root" } }
}
)";

// Each test opens its own local scene through open(), starts a coroutine that asks for a dialog,
// settles, and then clicks. The host is reached only through the global state, as it is for code
// that has no screen.
class ScreenHostDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Shell is reset before the host is installed, so no test starts with the navigator or
        // notices of the one before it.
        prepare();
        global.state.setScreenHost(&host);
    }
    void TearDown() override
    {
        // The test's scene is a local of the test body and is already destroyed here. The host is
        // taken off and the Shell's navigator cleared first, so that neither leads to the dead
        // page.
        global.state.setScreenHost(nullptr);
        Shell::instance()->setRootNavigator(nullptr);
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Shell::instance()->resetForTests();
    }
    // A scene whose page is the root navigator the host shows dialogs on.
    void open(ScreenKit::Scene &scene)
    {
        // A failed load returns from here, so the Shell is not given a navigator that does not
        // exist.
        ASSERT_TRUE(scene.loadSource(kRoot)) << scene.errors().join('\n').toStdString();
        Shell::instance()->setRootNavigator(scene.page());
        scene.settle();
    }
    // Sends a real mouse click to the middle of a visible item. It does not settle the scene, so a
    // caller has to do that before it looks at the effect.
    static void click(ScreenKit::Scene &scene, const QString &objectName)
    {
        QQuickItem *item = scene.find(objectName);
        ASSERT_TRUE(item && item->isVisible()) << objectName.toStdString();
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, rect.center().toPoint());
    }
    // Searches for the title only below the named dialog, so a title elsewhere in the scene is not
    // picked up. A missing dialog or title gives an empty string, which fails the comparison
    // instead of crashing.
    static QString dialogTitle(ScreenKit::Scene &scene, const QString &dialog)
    {
        QQuickItem *item = scene.find(dialog);
        QQuickItem *title = item ? item->findChild<QQuickItem *>(QStringLiteral("title")) : nullptr;
        return title ? title->property("text").toString() : QString();
    }
    // Declared before the global state, so it is destroyed after the state that points to it.
    WindowedScreenHost host;
    ScreenKit::WarningTrap trap;
    // The run's global state, its dialogs on the host; installed for the cloud's link dialog.
    ScopedGlobalState global;
};

TEST_F(ScreenHostDialogs, OnlyAPlainDialogNameOfTheShellMapsToAPage)
{
    EXPECT_EQ(WindowedScreenHost::dialogSource(QStringLiteral("ConfirmDialog")), QStringLiteral("qrc:/Orvane/Widgets/ConfirmDialog.qml"));
    EXPECT_EQ(WindowedScreenHost::dialogSource(QStringLiteral("UpdatingMessagesDialog")),
              QStringLiteral("qrc:/Orvane/Shell/UpdatingMessagesDialog.qml"));
    // A path, a wrong letter case and an empty name give nothing, and so do names of real pages,
    // such as InputDialog, that are not open to this way of asking.
    for (const char *name : {"NoSuchDialog", "../Shell/UpdatingMessagesDialog", "Orvane/Widgets/ConfirmDialog", "HomePage",
                             "confirmDialog", "CommonDialog", "InputDialog", ""})
        EXPECT_TRUE(WindowedScreenHost::dialogSource(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST_F(ScreenHostDialogs, UpdateResultsListEveryFailureAndConfirmAnswersTrue)
{
    for (const char *mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        ScreenKit::Scene scene({1000, 700});
        open(scene);
        // The outer optional tells whether the coroutine has resumed, the inner one holds the
        // dialog's answer. An unset outer value is a dialog still open; a set outer with an empty
        // inner is one that was dismissed.
        std::optional<std::optional<bool>> answer;
        // The coroutine uses the captures stored in this closure after it has been suspended, so
        // the lambda has to be a named local that outlives the wait; a temporary would leave it
        // with dangling captures.
        auto run = [&]() -> QCoro::Task<void> {
            auto shown = global.state.showAllUpdatingMessagesDialog(
                {{"Work", "The subscription server answered 404"}, {"Home", "Timed out"}, {"Travel", "Too large"}});
            answer = co_await std::move(shown);
        };
        // The task starts running at once and stops at its first real wait, which is why the
        // dialog can be looked for after a single settle.
        auto task = run();
        scene.settle();
        ASSERT_TRUE(scene.find(QStringLiteral("UpdatingMessagesDialog")));
        EXPECT_EQ(dialogTitle(scene, QStringLiteral("UpdatingMessagesDialog")),
                  QString::fromStdString(appLocalizations().tip()));
        QQuickItem *list = scene.find(QStringLiteral("messageList"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->property("count").toInt(), 3);
        QStringList labels;
        for (int i = 0; i < 3; ++i) {
            QQuickItem *row = nullptr;
            // A list view returns null for a row it has not created. Such a row adds an empty
            // label, so the comparison below fails with the whole list printed.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            QQuickItem *label = row ? row->findChild<QQuickItem *>(QStringLiteral("label")) : nullptr;
            labels << (label ? label->property("text").toString() : QString());
        }
        EXPECT_EQ(labels, (QStringList{QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Travel")})) << "in the given order";
        // The list may not grow past 200, however many failures it holds; longer ones have to
        // scroll.
        EXPECT_LE(scene.find(QStringLiteral("messageList"))->height(), 200.0);
        ASSERT_TRUE(scene.save(screenshotDir() + QStringLiteral("/dialogs/updating-messages-") + QLatin1String(mode)));
        click(scene, QStringLiteral("confirmButton"));
        scene.settle();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, std::optional<bool>(true));
    }
}

TEST_F(ScreenHostDialogs, TheDdnsReportTakesItsBoxAndFollowsLaterReports)
{
    ScreenKit::Scene scene({1000, 700});
    open(scene);
    // The last line looks like a tag and holds a bare ampersand, so it would be altered or vanish
    // if the report were read as markup.
    DdnsDebugText report(QStringLiteral("entries: 2\nchanged: 1\ninterval: first\n\n<a&b>"));
    CommonDialogRequest request;
    request.component = QStringLiteral("DdnsMapChangedDebugDialog");
    request.properties = {{QStringLiteral("title"), QStringLiteral("[DDNS_TEST] ddns map changed")},
                          {QStringLiteral("textSource"), QVariant::fromValue(static_cast<QObject *>(&report))},
                          {QStringLiteral("boxWidth"), 640.0},
                          {QStringLiteral("boxHeight"), 420.0},
                          {QStringLiteral("closeText"), QStringLiteral("关闭")}};
    bool closed = false;
    auto run = [&]() -> QCoro::Task<void> {
        auto shown = global.state.showCommonDialog(request);
        co_await std::move(shown);
        closed = true;
    };
    auto task = run();
    scene.settle();
    QQuickItem *area = scene.find(QStringLiteral("reportArea"));
    ASSERT_TRUE(area);
    EXPECT_DOUBLE_EQ(area->width(), 640.0);
    EXPECT_DOUBLE_EQ(area->height(), 420.0);
    // The dialog's own content box follows the requested size, not the view's default.
    QQuickItem *dialog = scene.find(QStringLiteral("DdnsMapChangedDebugDialog"));
    ASSERT_TRUE(dialog);
    // Both the inner area and the dialog around it must take the size: if only the area did, the
    // dialog would clip it or leave a gap.
    EXPECT_EQ(dialog->property("contentSize").toSizeF(), QSizeF(640, 420));
    EXPECT_TRUE(shown(scene, QStringLiteral("reportScrollBar")));
    QQuickItem *text = scene.find(QStringLiteral("reportText"));
    ASSERT_TRUE(text);
    QString plain;
    // getText returns the characters as shown, without formatting, so it tells literal text from
    // interpreted markup, which the text property alone would not.
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                              Q_ARG(int, text->property("length").toInt()));
    EXPECT_TRUE(plain.contains(QStringLiteral("<a&b>"))) << "the report is shown as written, not as markup";
    // No second dialog is asked for: the open one has to pick up the change by itself.
    report.setText(QStringLiteral("entries: 3\nchanged: 2"));
    scene.settle();
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                              Q_ARG(int, text->property("length").toInt()));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("entries: 3")));
    EXPECT_EQ(textOf(scene, QStringLiteral("closeButton")), QStringLiteral("关闭"));
    ASSERT_TRUE(scene.save(screenshotDir() + QStringLiteral("/dialogs/ddns-report")));
    click(scene, QStringLiteral("closeButton"));
    scene.settle();
    // Set only after the awaited dialog has finished, so this proves that the caller is released
    // and not just that the dialog is hidden.
    EXPECT_TRUE(closed);
}

TEST_F(ScreenHostDialogs, ALinkThatFailedToOpenCanBeCopied)
{
    ScreenKit::Scene scene({500, 800});
    open(scene);
    // Emptied first, so the address found at the end can only come from the copy button.
    QGuiApplication::clipboard()->clear();
    QObject context;
    CloudToast toast;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        auto shown = cloudShowOpenUrlFailedDialog(&context, &toast, QStringLiteral("https://t.me/orvane_channel"));
        co_await std::move(shown);
        done = true;
    };
    auto task = run();
    scene.settle();
    ASSERT_TRUE(scene.find(QStringLiteral("CloudOpenUrlFailedDialog")));
    EXPECT_EQ(dialogTitle(scene, QStringLiteral("CloudOpenUrlFailedDialog")), QStringLiteral("Can't open link"));
    EXPECT_EQ(textOf(scene, QStringLiteral("urlText")), QStringLiteral("https://t.me/orvane_channel"));
    EXPECT_EQ(textOf(scene, QStringLiteral("copyButton")), QStringLiteral("Copy link"));
    EXPECT_EQ(textOf(scene, QStringLiteral("closeButton")), QStringLiteral("Close"));
    ASSERT_TRUE(scene.save(screenshotDir() + QStringLiteral("/dialogs/open-url-failed-500")));
    // Copying also ends the dialog: the coroutine finishes without the close button being pressed.
    click(scene, QStringLiteral("copyButton"));
    // Settles until the coroutine is done, for at most 100 rounds, so a dialog that never answers
    // fails the test instead of hanging it.
    for (int i = 0; i < 100 && !done; ++i)
        scene.settle(20, 200);
    EXPECT_TRUE(done);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://t.me/orvane_channel"));
}

TEST_F(ScreenHostDialogs, ADialogWithoutAPageShowsItsTextAsANoticeAndAnswersDismissed)
{
    ScreenKit::Scene scene({1000, 700});
    open(scene);
    std::optional<std::optional<QVariant>> answer;
    auto run = [&]() -> QCoro::Task<void> {
        auto shown = global.state.showCommonDialog(CommonDialogRequest{
            QStringLiteral("NoSuchDialog"), {{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("message"), QStringLiteral("M")}}});
        answer = co_await std::move(shown);
    };
    auto task = run();
    // There is no settle before this check: without a page there is nothing to wait for, so the
    // answer has to be there when run() returns.
    ASSERT_TRUE(answer.has_value());
    // The coroutine resumed, but with an empty answer: the same result as a dialog the user
    // dismissed.
    EXPECT_FALSE(answer->has_value());
    // Title and message are joined into one notice, here "T" and "M" to "T: M", so the text still
    // reaches the user.
    EXPECT_EQ(Shell::instance()->notices()->shownText(), std::optional<std::string>("T: M"));
}

// Messages carry server answers and profile labels: markup in them is shown as written, and
// nothing it names is fetched.
TEST_F(ScreenHostDialogs, MarkupInMessagesAndLabelsIsShownAsWrittenAndFetchesNothing)
{
    ScreenKit::ConnectionCounter server;
    // The image address points at the local counter, so any attempt to load it shows up as a
    // connection.
    const std::string image = "<img src=\"" + server.base().toStdString() + "/x.png\">";
    const std::string message = "The server said: " + image + "<b>no</b>";
    ScreenKit::Scene scene({1000, 700});
    open(scene);
    std::optional<std::optional<bool>> answer;
    auto ask = [&]() -> QCoro::Task<void> {
        // Both arguments carry the tag, so the message and the second text are tested together.
        auto shown = global.state.showMessage(message, "<i>" + image + "</i>");
        answer = co_await std::move(shown);
    };
    auto asked = ask();
    scene.settle();
    QQuickItem *root = scene.window()->contentItem();
    // The two checks complement each other: no text may treat the tag as markup, and exactly one
    // must hold the message character for character. The second also fails if the message was
    // stripped or not shown at all.
    EXPECT_EQ(ScreenKit::textsWithMarkup(root, QStringLiteral("<img")), QStringList());
    EXPECT_EQ(ScreenKit::plainTextsEqualTo(root, QString::fromStdString(message)), 1);
    click(scene, QStringLiteral("confirmButton"));
    scene.settle();
    ASSERT_TRUE(answer.has_value());

    std::optional<std::optional<bool>> listed;
    auto list = [&]() -> QCoro::Task<void> {
        // The same tag now sits in a label and in its message, because the list draws them with
        // other items than the message dialog does.
        auto shown = global.state.showAllUpdatingMessagesDialog({{"Work " + image, message}});
        listed = co_await std::move(shown);
    };
    auto listing = list();
    scene.settle();
    ASSERT_TRUE(scene.find(QStringLiteral("UpdatingMessagesDialog")));
    EXPECT_EQ(ScreenKit::textsWithMarkup(root, QStringLiteral("<img")), QStringList());
    EXPECT_EQ(ScreenKit::plainTextsEqualTo(root, QString::fromStdString("Work " + image)), 1);
    EXPECT_EQ(ScreenKit::plainTextsEqualTo(root, QString::fromStdString(message)), 1);
    // A fetch would run in the background, so the scene gets extra time before zero connections is
    // taken as the result.
    scene.settle(300);
    EXPECT_EQ(server.connections(), 0) << "a message made the dialog fetch its image";
    click(scene, QStringLiteral("confirmButton"));
    scene.settle();
    EXPECT_TRUE(listed.has_value());
}

} // namespace
