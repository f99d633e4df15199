/*
 * Checks localized texts as QML sees them: small scenes are compiled from strings in an engine
 * whose warnings count as failures, and their Text items are read back by object name. The
 * language is process-wide state, replaced by AppLocalizations::load or by a ScreenLocale that
 * follows the settings container, and live bindings are expected to pick up the change. Since that
 * state outlives a scene, the tests select a language themselves before comparing texts. The last
 * test also checks font coverage and saves rendered sample pages.
 */
#include <memory>
#include <string>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "l10n/message_lookup.h"
#include "providers/screen_locale.h"
#include "providers/settings_providers.h"
#include "qml_modules.h"
#include "state/provider_container.h"

namespace {

// Turns every QML warning of a scene into a test failure.
struct QmlWarningsFail
{
    QmlWarningsFail() : engine(std::make_unique<QQmlEngine>())
    {
        // Runs before a scene is compiled on this engine, because the scenes import Orvane.L10n.
        registerOrvaneQml(*engine);
        // ADD_FAILURE does not stop the test, so every warning in the list is reported. A broken
        // binding would otherwise only leave an empty text behind.
        QObject::connect(engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const auto &w : warnings)
                ADD_FAILURE() << w.toString().toStdString();
        });
    }
    // Tests declare this struct ahead of their page, so the page is destroyed first and does not
    // outlive its engine.
    std::unique_ptr<QQmlEngine> engine;
};

// Compiles and instantiates a scene that the caller then owns. On failure it records the
// component's errors and returns null, so callers assert the result before using it.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties = {})
{
    QQmlComponent component(&engine);
    // The URL names the scene in error messages and serves as the base for relative imports; the
    // source itself is the string passed in.
    component.setData(qml, QUrl("qrc:/l10n_test/Scene.qml"));
    // Initial properties are set before creation completes, which is what allows a scene to
    // declare them as required.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object)
        ADD_FAILURE() << component.errorString().toStdString();
    return object;
}

// Searches the whole object tree below root. A missing item yields a text such as "<no Age>", so
// the comparison fails readably instead of dereferencing null.
std::string textOf(QObject *root, const char *name)
{
    auto *item = root->findChild<QObject *>(name);
    return item ? item->property("text").toString().toStdString() : std::string("<no ") + name + ">";
}

// A nullopt locale clears the setting, leaving the choice to the system's locales. The container
// is flushed before returning because callers check the outcome on their next line.
void setLanguage(state::ProviderContainer &c, std::optional<std::string> locale)
{
    c.notifier(appSettingProvider).update([locale](AppSettingProps p) {
        p.locale = locale;
        return p;
    });
    c.flush();
}

} // namespace

TEST(L10nQml, BoundTextsFollowTheLanguageSettingWithoutReload)
{
    state::ProviderContainer container;
    // Supplies the system locales by hand, so the outcome does not depend on the machine. en_US
    // resolves to plain en below, as the resolved locale is the supported entry and not the
    // requested one.
    ScreenLocale screen([] { return std::vector<LocaleParts>{{"en", std::nullopt, "US"}}; });
    screen.follow(container);
    ASSERT_EQ(screen.resolved(), (LocaleParts{"en", std::nullopt, std::nullopt}));
    setLanguage(container, "ja");
    ASSERT_EQ(screen.resolved(), (LocaleParts{"ja", std::nullopt, std::nullopt}));

    QmlWarningsFail qml;
    // Three of the texts are method calls, whose results a binding cannot observe. They read the
    // localeName property first through the comma operator, which makes the binding depend on it
    // and then yields the second operand. Without that read they would stay Japanese after the
    // switch to English.
    auto page = create(*qml.engine, R"(
        import QtQuick
        import Orvane.L10n
        Item {
            property int deletions: 3
            Text { objectName: "DashboardTitle"; text: L10n.dashboard }
            Text { objectName: "DeleteButton"; text: L10n.delete_ }
            Text { objectName: "PortError"; text: L10n.localeName, L10n.emptyTip(L10n.port) }
            Text { objectName: "Age"; text: L10n.localeName, L10n.minutesAgo(deletions) }
            Text { objectName: "ModeName"; text: L10n.localeName, L10n.text("global") }
        }
    )");
    ASSERT_TRUE(page);
    QObject *title = page->findChild<QObject *>("DashboardTitle");
    EXPECT_EQ(textOf(page.get(), "DashboardTitle"), "ダッシュボード");
    EXPECT_EQ(textOf(page.get(), "DeleteButton"), "削除");
    EXPECT_EQ(textOf(page.get(), "PortError"), "ポートを入力してください");
    EXPECT_EQ(textOf(page.get(), "Age"), "3分前");
    EXPECT_EQ(textOf(page.get(), "ModeName"), "グローバル");

    setLanguage(container, "en");
    // The same object with a new text shows that the binding was re-evaluated in place.
    EXPECT_EQ(page->findChild<QObject *>("DashboardTitle"), title) << "the page was rebuilt";
    EXPECT_EQ(textOf(page.get(), "DashboardTitle"), "Dashboard");
    EXPECT_EQ(textOf(page.get(), "DeleteButton"), "Delete");
    EXPECT_EQ(textOf(page.get(), "PortError"), "Port cannot be empty");
    EXPECT_EQ(textOf(page.get(), "Age"), "3 minutes ago");
    EXPECT_EQ(textOf(page.get(), "ModeName"), "Global");

    // The same resolved locale again loads nothing; the system's locale serves when the setting goes.
    const auto loaded = screen.localizations();
    // en_GB resolves to en, which is already loaded, and so does the system's en_US once the
    // setting is cleared. Both steps must therefore leave the instance pointer unchanged.
    setLanguage(container, "en_GB");
    EXPECT_EQ(screen.localizations(), loaded);
    setLanguage(container, std::nullopt);
    EXPECT_EQ(screen.localizations(), loaded);
    setLanguage(container, "ru_RU");
    EXPECT_EQ(textOf(page.get(), "DashboardTitle"), "Панель");
    // Loads directly, past the settings and the ScreenLocale: the bindings must follow the load
    // itself.
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    EXPECT_EQ(textOf(page.get(), "DashboardTitle"), "Dashboard");
}

// The fixed texts reach QML as written in their table (line breaks, leading spaces, full-width
// signs) and stay put when the language changes.
TEST(L10nQml, FixedTextsReadTheSameInEveryLanguage)
{
    QmlWarningsFail qml;
    auto page = create(*qml.engine, R"(
        import QtQuick
        import Orvane.L10n
        Item {
            Text { objectName: "Tip"; text: FixedTexts.updateDownloadTip }
            Text { objectName: "Local"; text: FixedTexts.updateLocalVersionLabel }
            Text { objectName: "Balance"; text: FixedTexts.toolsBalanceLabel }
        }
    )");
    ASSERT_TRUE(page);
    for (const char *language : {"ja", "en"}) {
        AppLocalizations::load(LocaleParts{language, std::nullopt, std::nullopt});
        EXPECT_EQ(textOf(page.get(), "Tip"), "温馨提示：\n下载期间会禁用重复下载；可点击“取消下载”终止当前任务。") << language;
        EXPECT_EQ(textOf(page.get(), "Local"), "   本地版本：v") << language;
        EXPECT_EQ(textOf(page.get(), "Balance"), "钱包余额：￥") << language;
    }
    // The literals above pin the wording of the table; this comparison pins that QML receives the
    // table's text unaltered.
    EXPECT_EQ(textOf(page.get(), "Tip"), FixedText::updateDownloadTip);
}

// Every text of the Japanese, Russian and Chinese catalogs has a glyph for each of its characters
// in the fonts on this machine (a missing one would show as a box); a page with a sample of each
// catalog is saved for people to look at.
TEST(L10nQml, EveryCatalogTextHasGlyphsAndTheSamplePageRenders)
{
    const QFont font(QGuiApplication::font());
    for (const std::string name : {"ja", "ru", "zh_CN"}) {
        for (const auto &[key, entry] : MessageLookup::catalog(name)->messages()) {
            // A message may have several forms, such as plural ones, and every form is checked.
            for (const auto &[category, form] : entry.forms()) {
                const QString text = QString::fromStdString(form);
                // A text layout is used because it applies font fallback: one text can split into
                // several runs with different fonts.
                QTextLayout layout(text, font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                for (const QGlyphRun &run : layout.glyphRuns()) {
                    // Glyph index 0 is the font's missing-glyph entry. Finding it after fallback
                    // means that no suitable font was found for that character.
                    for (quint32 glyph : run.glyphIndexes())
                        EXPECT_NE(glyph, 0u) << name << " " << key << ": " << form << " (" << run.rawFont().familyName().toStdString() << ")";
                }
            }
        }
    }

    QmlWarningsFail qml;
    const QString dir = QDir::current().absoluteFilePath("screenshots");
    QDir().mkpath(dir);
    // The widths 1200 and 420 lie on either side of the scene's 800 pixel threshold, so both the
    // three-column and the one-column arrangement are rendered.
    struct Look
    {
        const char *name;
        int width;
        bool dark;
    };
    for (const Look look : {Look{"light-wide", 1200, false}, Look{"dark-wide", 1200, true},
                            Look{"light-narrow", 420, false}, Look{"dark-narrow", 420, true}}) {
        // A sample of each catalog, read after loading that catalog.
        QVariantList samples;
        // One page shows three languages together while just one can be current, so the texts are
        // copied into plain strings while their catalog is loaded.
        for (const std::string name : {"ja", "ru", "zh_CN"}) {
            // Splits the catalog name: "zh_CN" gives language "zh" and country "CN", while "ja"
            // has two characters and gets no country.
            AppLocalizations::load(LocaleParts{name.substr(0, 2), std::nullopt,
                                               name.size() > 2 ? std::optional<std::string>(name.substr(3)) : std::nullopt});
            const AppLocalizations &l = appLocalizations();
            QStringList texts;
            for (const std::string &t :
                 {l.dashboard() + " · " + l.proxies() + " · " + l.profiles() + " · " + l.tools(), l.connected(),
                  l.outboundMode() + ": " + l.text("rule") + " / " + l.text("global") + " / " + l.text("direct"),
                  l.networkException(), l.emptyTip(l.port()), l.minutesAgo(5) + ", " + l.daysAgo(21),
                  l.profileHasUpdate(), l.hotkeyManagementDesc(), l.cloudTicketMessageHint(), l.splashWelcome(),
                  l.cloudBrandWordmark(), l.cloudLoginOfficialSiteLine()})
                texts << QString::fromStdString(t);
            // The catalog's name doubles as the message key of the column title.
            samples << QVariantMap{{"title", QString::fromStdString(l.text(name))}, {"texts", texts}};
        }
        // The samples are plain strings by now and keep their languages. This also leaves English
        // current when the test ends.
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        // At width 1200 a column is floor((1200 - 80) / 3) = 373 wide; three of them, two gaps of
        // 16 and the left offset of 16 end at 1167. At 420 the single column is 388 wide. The
        // inner Text declares its own modelData, which hides the column's.
        auto page = create(*qml.engine, QByteArray(R"(
            import QtQuick
            import QtQuick.Window
            import Orvane.L10n
            Window {
                id: window
                required property bool dark
                required property var samples
                color: dark ? "#121316" : "#fbf8fd"
                Grid {
                    objectName: "Samples"
                    x: 16
                    y: 16
                    columns: window.width > 800 ? 3 : 1
                    spacing: 16
                    Repeater {
                        model: window.samples
                        Column {
                            required property var modelData
                            width: window.width > 800 ? Math.floor((window.width - 80) / 3) : window.width - 32
                            spacing: 6
                            Text {
                                text: modelData.title
                                font.pixelSize: 18
                                font.bold: true
                                color: window.dark ? "#e3e2e6" : "#1b1b1f"
                            }
                            Repeater {
                                model: modelData.texts
                                Text {
                                    required property string modelData
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: modelData
                                    font.pixelSize: 14
                                    color: window.dark ? "#c6c5d0" : "#45464f"
                                }
                            }
                        }
                    }
                }
            }
        )"), {{"dark", look.dark}, {"samples", samples}});
        ASSERT_TRUE(page);
        auto *window = qobject_cast<QQuickWindow *>(page.get());
        ASSERT_TRUE(window);
        // Stacked columns need more height than three side by side. The width bindings are
        // re-evaluated on this resize.
        window->resize(look.width, look.width > 800 ? 620 : 1500);
        window->show();
        const QImage shot = window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        // Saving is an EXPECT so that the remaining looks are still rendered if one file cannot be
        // written.
        EXPECT_TRUE(shot.save(dir + "/l10n-samples-" + look.name + ".png")) << look.name;
        window->close();
    }
}
