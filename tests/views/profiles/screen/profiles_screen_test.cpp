// The profile screens in a real window on the running application (real database and providers,
// the stand-in core and the cloud stand-in): every page in light and dark, narrow and wide, and
// what a user does on them, read from the live item tree.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>
#include <QRawFont>
#include <QTest>

#include "common/scheduler.h"
#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "l10n/app_localizations.h"
#include "providers/database_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/profile_state_providers.h"
#include "screen_kit.h"
#include "shell/qml/shell.h"
#include "shell/qml/windowed_screen_host.h"
#include "support/qt_printers.h"
#include "support/subscription_profile.h"
#include "theme/material_icons.h"
#include "theme/qml/theme.h"
#include "views/editor/qml/editor_document_view_model.h"
#include "views/profiles/qml/scripts_logic.h"
#include "widgets/qml/base_navigator.h"

namespace {

const char *kDocument = "proxies:\n"
                        "  - {name: hk, type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: x}\n"
                        "proxy-groups:\n"
                        "  - {name: Lines, type: select, proxies: [hk]}\n"
                        "rules:\n"
                        "  - MATCH,Lines\n";

QString shot(const QString &name)
{
    return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("screenshots")) + QLatin1Char('/') + name;
}

class ProfilesScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        Shell::instance()->resetForTests();
        Theme::instance()->setAnimationDuration(0);
        Theme::instance()->setThemeMode(QStringLiteral("light"));
    }
    void TearDown() override
    {
        Shell::instance()->setRootNavigator(nullptr);
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
    }

    // The application with one stored address profile (or none), its dialogs shown on the scene.
    void boot(Harness &h, bool withProfile = true)
    {
        if (withProfile)
            seedStoredProfile(h, h.serveSubscription("/sub", kDocument), kDocument);
        h.load();
        h.app().global().setScreenHost(&host);
        h.start();
        if (withProfile) {
            ASSERT_TRUE(h.until([&] { return h.read(currentProfileProvider).has_value(); }));
        }
    }
    // The profiles page as the first page of the navigator the application's dialogs open on; the
    // application hears the window's size (no side bar), as the shell's window tells it.
    void open(Harness &h, ScreenKit::Scene &scene)
    {
        h.controller().updateViewSize(QSizeF(scene.window()->size()));
        ASSERT_TRUE(h.until([&] { return h.read(contentWidthProvider) == scene.window()->width(); }));
        const QByteArray qml = "import QtQuick\nimport Orvane.Widgets\n"
                               "BaseNavigator { objectName: \"rootNavigator\"; animated: false;"
                               " initialPage: \"qrc:/Orvane/Profiles/ProfilesPage.qml\" }\n";
        ASSERT_TRUE(scene.loadSource(qml)) << scene.errors().join('\n').toStdString();
        Shell::instance()->setRootNavigator(scene.page());
        scene.settle(50, 3000);
    }
    static BaseNavigator *nav(ScreenKit::Scene &scene) { return qobject_cast<BaseNavigator *>(scene.page()); }
    static QQuickItem *top(ScreenKit::Scene &scene) { return nav(scene)->currentItem(); }
    // Spins the event loop, letting virtual time pass for the application, until `done`.
    static bool settleUntil(Harness &h, ScreenKit::Scene &scene, const std::function<bool()> &done)
    {
        const bool ok = h.until([&] {
            QCoreApplication::processEvents();
            return done();
        });
        scene.settle(50, 2000);
        return ok;
    }
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        QList<QQuickItem *> queue{root};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (item != root && item->objectName() == name)
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    }
    static bool shown(ScreenKit::Scene &scene, const QString &name)
    {
        QQuickItem *item = scene.find(name);
        return item && item->isVisible();
    }
    static QString textOf(ScreenKit::Scene &scene, const QString &name)
    {
        QQuickItem *item = scene.find(name);
        return item ? item->property("text").toString() : QString();
    }
    static void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QMetaObject::invokeMethod(item, "clicked");
    }
    // The message dialog the application shows: its text, then the answer.
    static QString answerMessage(Harness &h, ScreenKit::Scene &scene, bool confirm)
    {
        if (!settleUntil(h, scene, [&] { return shown(scene, QStringLiteral("ConfirmDialog")); }))
            return QStringLiteral("<no question>");
        const QString message = textOf(scene, QStringLiteral("messageText"));
        nav(scene)->pop(QVariant(confirm));
        scene.settle(50, 2000);
        return message;
    }
    // The labels of a card's menu (sub-menu entries after their parent, indented).
    static QStringList menuLabels(QQuickItem *card)
    {
        QVariant items;
        QMetaObject::invokeMethod(card, "menuItems", Q_RETURN_ARG(QVariant, items));
        QStringList labels;
        for (const QVariant &entry : items.toList()) {
            const QVariantMap map = entry.toMap();
            labels.append(map.value("label").toString());
            for (const QVariant &sub : map.value("subItems").toList())
                labels.append(QStringLiteral("  ") + sub.toMap().value("label").toString());
        }
        return labels;
    }

    // The icon names of a card's menu, in the order of menuLabels.
    static QStringList menuIcons(QQuickItem *card)
    {
        QVariant items;
        QMetaObject::invokeMethod(card, "menuItems", Q_RETURN_ARG(QVariant, items));
        QStringList icons;
        for (const QVariant &entry : items.toList()) {
            const QVariantMap map = entry.toMap();
            icons.append(map.value("icon").toString());
            for (const QVariant &sub : map.value("subItems").toList())
                icons.append(QStringLiteral("  ") + sub.toMap().value("icon").toString());
        }
        return icons;
    }

    // The menu's icons (sub-menus included) that the icon font has no glyph for (they would show
    // as nothing or an empty box).
    static QStringList iconsWithoutGlyphs(QQuickItem *card)
    {
        const QRawFont font = QRawFont::fromFont(QFont(MaterialIcons::family()));
        QStringList missing;
        for (const QString &icon : menuIcons(card)) {
            const char32_t code = MaterialIcons::codePoint(icon.trimmed());
            if (code == 0 || !font.supportsCharacter(uint(code)))
                missing.append(icon.trimmed());
        }
        return missing;
    }

    WindowedScreenHost host;
    ScreenKit::WarningTrap trap;
};

} // namespace

// Every page with content, in both themes and at a phone and a desktop width; the screenshots are
// for the eye, the tree for the test: the page's named parts are there and inside the window.
TEST_F(ProfilesScreen, EveryPageInBothThemesAndWidths)
{
    Harness h;
    boot(h);
    const std::int64_t id = h.read(currentProfileProvider)->id;
    const QString profileId = QString::number(id);
    // Something on every list: a global rule, an added rule of the profile, a script. The lists
    // are dropped when nobody watches them, so the wait watches the global one (a bare read would
    // build it afresh every turn and never see the stored row arrive).
    {
        const state::Subscription watching =
            h.container().listen(globalRulesProvider, [](const notifiers::GlobalRules::Async &) {});
        h.container().notifier(globalRulesProvider).put(Rule::fromLine("DOMAIN-KEYWORD,ads,REJECT"));
        h.container().notifier(profileAddedRulesProvider(id)).put(Rule::fromLine("IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"));
        ASSERT_TRUE(h.until([&] {
            const auto rules = h.read(globalRulesProvider);
            return rules.valueOrNull() && rules.valueOrNull()->size() == 1;
        }));
        ScriptsLogic scripts(h.container(), appPath());
        ASSERT_EQ(h.drive(scripts.save(std::nullopt, "Adds the office proxy", ScriptsLogic::kDefaultScript)),
                  ScriptsLogic::SaveOutcome::Saved);
    }
    struct Page
    {
        const char *name;
        std::function<void(BaseNavigator *)> open;
        QStringList parts;
    };
    const std::vector<Page> pages = {
        {"profiles", [](BaseNavigator *) {}, {"ProfilesView", "ProfileItem", "profileLabel", "addProfileButton", "syncAllButton"}},
        {"add", [](BaseNavigator *n) { n->openExtend(QStringLiteral("qrc:/Orvane/Profiles/AddProfileSheet.qml")); },
         {"AddProfileView", "qrcodeRow", "fileRow", "urlRow"}},
        {"edit",
         [&](BaseNavigator *n) {
             n->openExtend(QStringLiteral("qrc:/Orvane/Profiles/EditProfileSheet.qml"), {{"profileId", profileId}});
         },
         {"EditProfileView", "nameField", "urlField", "autoUpdateRow", "intervalField", "storedFileRow", "saveButton"}},
        {"override",
         [&](BaseNavigator *n) { n->push(QStringLiteral("qrc:/Orvane/Profiles/OverwriteView.qml"), {{"profileId", profileId}}); },
         {"OverwriteView", "kind_standard", "kind_script", "RuleItem", "globalRulesCard", "previewButton"}},
        {"global-switches",
         [&](BaseNavigator *n) {
             n->push(QStringLiteral("qrc:/Orvane/Profiles/EditGlobalAddedRules.qml"), {{"profileId", profileId}});
         },
         {"EditGlobalAddedRules", "RuleStatusItem", "ruleSwitch"}},
        {"global-rules", [](BaseNavigator *n) { n->push(QStringLiteral("qrc:/Orvane/Profiles/AddedRulesView.qml")); },
         {"AddedRulesView", "RuleItem", "addButton"}},
        {"scripts", [](BaseNavigator *n) { n->push(QStringLiteral("qrc:/Orvane/Profiles/ScriptsView.qml")); },
         {"ScriptsView", "ScriptItem", "scriptLabel", "addButton"}},
        {"rule-dialog",
         [](BaseNavigator *n) {
             n->openDialog(QStringLiteral("qrc:/Orvane/Profiles/AddOrEditRuleDialog.qml"),
                           {{"rule", QVariantMap{{"id", "7"}, {"value", "IP-CIDR,10.0.0.0/8,REJECT,src,no-resolve"}}}});
         },
         {"AddOrEditRuleDialog", "actionButton", "contentField", "targetField", "sourceIpChip", "noResolveChip"}},
        {"sort",
         [](BaseNavigator *n) {
             QQuickItem *page = n->currentItem();
             QMetaObject::invokeMethod(page, "openSort");
         },
         {"ReorderableProfilesSheet", "sortRow", "saveOrderButton"}},
    };
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Theme::instance()->setThemeMode(mode);
        for (const QSize size : {QSize(420, 820), QSize(1280, 820)}) {
            for (const Page &page : pages) {
                SCOPED_TRACE(std::string(page.name) + " " + mode.toStdString() + " " + std::to_string(size.width()));
                ScreenKit::Scene scene(size);
                open(h, scene);
                page.open(nav(scene));
                scene.settle(50, 3000);
                for (const QString &part : page.parts) {
                    QQuickItem *item = scene.find(part);
                    ASSERT_TRUE(item) << part.toStdString();
                    EXPECT_TRUE(item->isVisible()) << part.toStdString();
                    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    EXPECT_GE(box.left(), -0.5) << part.toStdString();
                    EXPECT_LE(box.right(), size.width() + 0.5) << part.toStdString();
                }
                scene.save(shot(QStringLiteral("%1-%2-%3").arg(QString::fromLatin1(page.name), mode).arg(size.width())));
            }
        }
    }
    h.exit();
}

// No profile: the empty state and the add button, no sync or sort; the grid's columns follow the
// content width (280 per column).
TEST_F(ProfilesScreen, EmptyListAndGridColumns)
{
    Harness h;
    boot(h, false);
    {
        ScreenKit::Scene scene({800, 700});
        open(h, scene);
        EXPECT_TRUE(shown(scene, QStringLiteral("NullStatus")));
        EXPECT_TRUE(shown(scene, QStringLiteral("addProfileButton")));
        EXPECT_FALSE(shown(scene, QStringLiteral("syncAllButton")));
        EXPECT_FALSE(shown(scene, QStringLiteral("sortButton")));
        scene.save(shot(QStringLiteral("profiles-empty")));
    }
    h.drive(h.controller().profileList().addProfileFormURL(h.serveSubscription("/sub", kDocument)));
    ASSERT_TRUE(h.until([&] { return h.read(currentProfileProvider).has_value(); }));
    const struct
    {
        int width;
        int columns;
    } widths[] = {{560, 2}, {839, 2}, {840, 3}, {270, 1}};
    for (const auto &c : widths) {
        ScreenKit::Scene scene({c.width, 600});
        open(h, scene);
        QQuickItem *grid = scene.find(QStringLiteral("profilesGrid"));
        ASSERT_TRUE(grid);
        settleUntil(h, scene, [&] { return grid->property("columns").toInt() == c.columns; });
        EXPECT_EQ(grid->property("columns").toInt(), c.columns) << c.width;
        EXPECT_FALSE(shown(scene, QStringLiteral("NullStatus")));
    }
    h.exit();
}

// A card's age is worded in the language in force: choosing another renames it at once, with the
// plural form its count takes there (21: the Russian "one" form, though not 1).
TEST_F(ProfilesScreen, CardAgeFollowsTheLanguage)
{
    Harness h;
    boot(h);
    Profile profile = *h.read(currentProfileProvider);
    profile.lastUpdateDate = scheduler().now().addDays(-21);
    h.controller().profileList().putProfile(profile);
    ScreenKit::Scene scene({800, 700});
    open(h, scene);
    ASSERT_TRUE(settleUntil(h, scene, [&] { return textOf(scene, QStringLiteral("profileAge")) == QStringLiteral("21 days ago"); }))
        << textOf(scene, QStringLiteral("profileAge")).toStdString();
    const struct
    {
        LocaleParts locale;
        const char *age;
    } cases[] = {
        {{"ru", std::nullopt, std::nullopt}, "21 день назад"},
        {{"ja", std::nullopt, std::nullopt}, "21日前"},
        {{"zh", std::nullopt, "CN"}, "21天前"},
        {{"en", std::nullopt, "US"}, "21 days ago"},
    };
    for (const auto &c : cases) {
        AppLocalizations::load(c.locale);
        scene.settle(50, 2000);
        EXPECT_EQ(textOf(scene, QStringLiteral("profileAge")), QString::fromUtf8(c.age)) << c.locale.languageCode;
    }
    h.exit();
}

// The card's menu: an address profile has Sync and Copy link, a file profile has neither.
TEST_F(ProfilesScreen, CardMenusOfAddressAndFileProfiles)
{
    Harness h;
    boot(h);
    ScreenKit::Scene scene({900, 700});
    open(h, scene);
    QQuickItem *card = scene.find(QStringLiteral("ProfileItem"));
    ASSERT_TRUE(card);
    EXPECT_EQ(menuLabels(card), QStringList({"Edit", "Preview", "Sync", "More", "  Override", "  Copy link", "  Export file", "Delete"}));
    EXPECT_EQ(menuIcons(card), QStringList({"edit", "visibility", "sync_alt", "emergency", "  extension", "  content_copy",
                                            "  file_copy", "delete"}));
    EXPECT_EQ(iconsWithoutGlyphs(card), QStringList());
    EXPECT_TRUE(card->property("selected").toBool()) << "the current profile's card is drawn selected";

    // The same profile without an address.
    Profile fileProfile = *h.read(currentProfileProvider);
    fileProfile.url.clear();
    h.controller().profileList().putProfile(fileProfile);
    ASSERT_TRUE(settleUntil(h, scene, [&] { return h.read(currentProfileProvider)->url.empty(); }));
    card = scene.find(QStringLiteral("ProfileItem"));
    ASSERT_TRUE(card);
    EXPECT_EQ(menuLabels(card), QStringList({"Edit", "Preview", "More", "  Override", "  Export file", "Delete"}));
    h.exit();
}

// The address dialog of the add page: what it refuses, with which text, and an accepted address
// that ends as the current profile.
TEST_F(ProfilesScreen, AddFromAnAddressValidatesThenAdds)
{
    Harness h;
    boot(h, false);
    const std::string url = h.serveSubscription("/new", kDocument);
    ScreenKit::Scene scene({1200, 800});
    open(h, scene);
    nav(scene)->openExtend(QStringLiteral("qrc:/Orvane/Profiles/AddProfileSheet.qml"));
    scene.settle(50, 2000);
    QMetaObject::invokeMethod(scene.find(QStringLiteral("AddProfileView")), "toAdd");
    scene.settle(50, 2000);
    QQuickItem *dialog = scene.find(QStringLiteral("InputDialog"));
    ASSERT_TRUE(dialog);
    const struct
    {
        QString text;
        QString error;
    } refused[] = {{QString(), QStringLiteral("cannot be empty")},
                   {QStringLiteral(" http://a.example/sub"), QStringLiteral("must be a url")},
                   {QStringLiteral("HTTPS://a.example/sub"), QStringLiteral("must be a url")},
                   {QStringLiteral("a.example/sub"), QStringLiteral("must be a url")}};
    for (const auto &c : refused) {
        child(dialog, QStringLiteral("field"))->setProperty("text", c.text);
        QMetaObject::invokeMethod(dialog, "submit");
        scene.settle(50, 2000);
        ASSERT_TRUE(shown(scene, QStringLiteral("InputDialog"))) << c.text.toStdString();
        EXPECT_EQ(dialog->property("errorText").toString(), c.error) << c.text.toStdString();
    }
    QVariant ftpError;
    QMetaObject::invokeMethod(scene.find(QStringLiteral("AddProfileView")), "urlError", Q_RETURN_ARG(QVariant, ftpError),
                              Q_ARG(QVariant, QStringLiteral("ftp://a.example/sub")));
    EXPECT_EQ(ftpError.toString(), QString()) << "ftp in lower case is an address";

    child(dialog, QStringLiteral("field"))->setProperty("text", QString::fromStdString(url));
    QMetaObject::invokeMethod(dialog, "submit");
    ASSERT_TRUE(settleUntil(h, scene, [&] { return h.read(currentProfileProvider).has_value(); }));
    EXPECT_EQ(h.read(currentProfileProvider)->url, url);
    ASSERT_TRUE(settleUntil(h, scene, [&] { return shown(scene, QStringLiteral("ProfileItem")); }));
    EXPECT_EQ(nav(scene)->depth(), 1) << "the sheet closed, the profiles page is in front";
    h.exit();
}

// The edit page: a refused interval shows its text under the field; the stored document goes to
// the editor and back with the core's check; leaving with a new document asks, and cancelling
// drops it.
TEST_F(ProfilesScreen, EditFormAndTheEditorRoundTrip)
{
    Harness h;
    boot(h);
    const Profile before = *h.read(currentProfileProvider);
    ScreenKit::Scene scene({1200, 800});
    open(h, scene);
    nav(scene)->openExtend(QStringLiteral("qrc:/Orvane/Profiles/EditProfileSheet.qml"),
                           {{"profileId", QString::number(before.id)}});
    ASSERT_TRUE(settleUntil(h, scene, [&] { return shown(scene, QStringLiteral("storedFileRow")); }));
    QQuickItem *view = scene.find(QStringLiteral("EditProfileView"));
    QObject *form = qvariant_cast<QObject *>(view->property("form"));
    ASSERT_TRUE(form);

    // A non-integer interval: its text under the field, nothing stored, the page stays.
    form->setProperty("interval", QStringLiteral("1.5"));
    click(scene.find(QStringLiteral("saveButton")));
    scene.settle(50, 2000);
    EXPECT_EQ(textOf(scene, QStringLiteral("intervalError")), QStringLiteral("Please input a valid interval time format"));
    EXPECT_TRUE(shown(scene, QStringLiteral("intervalError")));
    EXPECT_TRUE(shown(scene, QStringLiteral("EditProfileView")));
    form->setProperty("interval", QStringLiteral("60"));

    // A long address wraps onto more lines of its field, all of it in sight (one line showed
    // only its end).
    QQuickItem *url = scene.find(QStringLiteral("urlField"));
    ASSERT_TRUE(url);
    const qreal oneLine = url->height();
    form->setProperty("url", QString::fromStdString(before.url) + QStringLiteral("?token=") + QString(80, QLatin1Char('x')));
    scene.settle(50, 2000);
    EXPECT_GT(url->height(), oneLine);
    EXPECT_GE(url->property("textArea").value<QQuickItem *>()->property("lineCount").toInt(), 2);
    form->setProperty("url", QString::fromStdString(before.url));
    scene.settle(50, 2000);

    // Edit the stored document: the editor opens with it, read-write, YAML.
    click(scene.find(QStringLiteral("editFileChip")));
    ASSERT_TRUE(settleUntil(h, scene, [&] { return shown(scene, QStringLiteral("EditorPage")); }));
    QQuickItem *editor = scene.find(QStringLiteral("EditorPage"));
    auto *document = qvariant_cast<EditorDocumentViewModel *>(editor->property("document"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->text(), QString::fromLatin1(kDocument));
    EXPECT_FALSE(editor->property("readOnly").toBool());
    EXPECT_FALSE(editor->property("titleEditable").toBool());

    // A text the core refuses: its message, and the editor stays.
    document->replaceAll(QStringLiteral("proxies: 12\n"));
    QMetaObject::invokeMethod(editor, "saveDocument");
    EXPECT_EQ(answerMessage(h, scene, true), QStringLiteral("proxies is not a list"));
    EXPECT_TRUE(shown(scene, QStringLiteral("EditorPage")));

    // An accepted text closes the editor; the stored-file row shows the new size. (A renamed proxy
    // would be refused: its group still names the old one.)
    QString accepted = QString::fromLatin1(kDocument);
    accepted.replace(QStringLiteral("port: 9,"), QStringLiteral("port: 19,"));
    ASSERT_NE(accepted, QString::fromLatin1(kDocument));
    document->replaceAll(accepted);
    QMetaObject::invokeMethod(editor, "saveDocument");
    ASSERT_TRUE(settleUntil(h, scene, [&] { return !scene.find(QStringLiteral("EditorPage")); }))
        << "still open; message shown: " << textOf(scene, QStringLiteral("messageText")).toStdString();
    EXPECT_TRUE(textOf(scene, QStringLiteral("fileInfo")).startsWith(QStringLiteral("%1").arg(accepted.size()).left(1)));
    EXPECT_TRUE(form->property("hasPendingContent").toBool());

    // Back asks whether to save the new document; cancelling closes the page and stores nothing.
    nav(scene)->back();
    EXPECT_EQ(answerMessage(h, scene, false), QStringLiteral("The file has been modified. Do you want to save the changes?"));
    ASSERT_TRUE(settleUntil(h, scene, [&] { return !scene.find(QStringLiteral("EditProfileView")); }));
    h.advance(std::chrono::seconds(1));
    EXPECT_EQ(h.read(currentProfileProvider)->label, before.label);
    EXPECT_EQ(h.read(currentProfileProvider)->autoUpdateDuration, before.autoUpdateDuration);
    h.exit();
}

// The override page: Add alone without a selection; a rule added through the dialog; select,
// select all, back clears the selection; the script kind lists the scripts and the way to them.
TEST_F(ProfilesScreen, OverridePageRulesSelectionAndKinds)
{
    Harness h;
    boot(h);
    const std::int64_t id = h.read(currentProfileProvider)->id;
    ScreenKit::Scene scene({1200, 800});
    open(h, scene);
    nav(scene)->push(QStringLiteral("qrc:/Orvane/Profiles/OverwriteView.qml"), {{"profileId", QString::number(id)}});
    scene.settle(50, 2000);
    EXPECT_TRUE(shown(scene, QStringLiteral("addButton")));
    EXPECT_FALSE(shown(scene, QStringLiteral("selectAllButton")));
    EXPECT_FALSE(shown(scene, QStringLiteral("deleteButton")));
    EXPECT_FALSE(scene.find(QStringLiteral("RuleItem")));
    EXPECT_TRUE(shown(scene, QStringLiteral("globalRulesCard")));

    // Add through the dialog: action, content, target, chips.
    click(scene.find(QStringLiteral("addButton")));
    scene.settle(50, 2000);
    QQuickItem *dialog = scene.find(QStringLiteral("AddOrEditRuleDialog"));
    ASSERT_TRUE(dialog);
    QObject *rule = qvariant_cast<QObject *>(dialog->property("form"));
    EXPECT_EQ(rule->property("action").toString(), QStringLiteral("DOMAIN"));
    EXPECT_EQ(rule->property("target").toString(), QStringLiteral("DIRECT"));
    EXPECT_FALSE(shown(scene, QStringLiteral("paramChips")));
    QMetaObject::invokeMethod(dialog, "submit");
    scene.settle(50, 2000);
    EXPECT_TRUE(shown(scene, QStringLiteral("contentError"))) << "an empty content keeps the dialog open";
    rule->setProperty("action", QStringLiteral("GEOIP"));
    scene.settle(50, 2000);
    EXPECT_TRUE(shown(scene, QStringLiteral("paramChips")));
    click(scene.find(QStringLiteral("noResolveChip")));
    rule->setProperty("content", QStringLiteral("CN"));
    QMetaObject::invokeMethod(dialog, "submit");
    ASSERT_TRUE(settleUntil(h, scene, [&] { return shown(scene, QStringLiteral("RuleItem")); }));
    EXPECT_EQ(textOf(scene, QStringLiteral("ruleText")), QStringLiteral("GEOIP,CN,DIRECT,no-resolve"));

    // Selection: delete and Select all replace Add; back clears it and the page stays.
    click(scene.find(QStringLiteral("ruleCheckBox")));
    scene.settle(50, 2000);
    EXPECT_TRUE(shown(scene, QStringLiteral("deleteButton")));
    EXPECT_TRUE(shown(scene, QStringLiteral("selectAllButton")));
    EXPECT_FALSE(shown(scene, QStringLiteral("addButton")));
    scene.save(shot(QStringLiteral("override-selection")));
    click(scene.find(QStringLiteral("selectAllButton")));
    scene.settle(50, 2000);
    EXPECT_TRUE(shown(scene, QStringLiteral("addButton"))) << "a second Select all empties the selection";
    click(scene.find(QStringLiteral("ruleCheckBox")));
    scene.settle(50, 2000);
    nav(scene)->back();
    scene.settle(50, 2000);
    EXPECT_TRUE(shown(scene, QStringLiteral("OverwriteView")));
    EXPECT_TRUE(shown(scene, QStringLiteral("addButton")));

    // Script kind: no scripts yet, the header and the way to the scripts page.
    click(scene.find(QStringLiteral("kind_script")));
    ASSERT_TRUE(settleUntil(h, scene, [&] { return shown(scene, QStringLiteral("scriptContent")); }));
    EXPECT_FALSE(shown(scene, QStringLiteral("standardContent")));
    EXPECT_FALSE(scene.find(QStringLiteral("scriptChoice")));
    EXPECT_TRUE(shown(scene, QStringLiteral("scriptsPageCard")));
    EXPECT_EQ(textOf(scene, QStringLiteral("kindDescription")), QString::fromStdString(appLocalizations().scriptModeDesc()));
    scene.save(shot(QStringLiteral("override-script")));
    nav(scene)->back();
    scene.settle(50, 2000);
    EXPECT_FALSE(scene.find(QStringLiteral("OverwriteView"))) << "back without a selection closes the page";
    h.exit();
}
