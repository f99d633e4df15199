// The profile screens' operations on the stand-ins (the real core process and the cloud
// stand-in on 127.0.0.1): add from an address, edit and save, the editor round trip with the
// core's check, preview, sync, export to a file, delete; override by an added rule and by a
// script, seen in the configuration the core received.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <yaml-cpp/yaml.h>

#include "answering_screen_host.h"
#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "l10n/app_localizations.h"
#include "plugins/dialog_picker.h"
#include "plugins/file_dialogs.h"
#include "profile/profile_storage.h"
#include "profile/profile_update.h"
#include "providers/profile_state_providers.h"
#include "support/subscription_profile.h"
#include "views/profiles/qml/edit_profile_logic.h"
#include "views/profiles/qml/override_logic.h"
#include "views/profiles/qml/profile_view_models.h"
#include "views/profiles/qml/profiles_logic.h"
#include "views/profiles/qml/rule_list_logic.h"
#include "views/profiles/qml/scripts_logic.h"
#include "views/profiles/rule_form.h"

namespace {

// The user's answer to the save dialog: a path in a folder of the test (or a cancel); what the
// dialog was offered is kept.
class ChosenPathDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> openFile(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString suggestedName, QString) override
    {
        offered.push_back(suggestedName);
        if (!folder)
            co_return std::nullopt;
        co_return QDir(*folder).filePath(suggestedName);
    }
    std::optional<QString> folder;
    QStringList offered;
};

// Every run of the stand-in core copies the configuration it was handed to a file of this test.
class ProfileFlows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kept = QDir::temp().filePath(QStringLiteral("orvane-profile-flows-%1.yaml").arg(QCoreApplication::applicationPid()));
        QFile::remove(kept);
        setMode("keep-config=" + kept.toStdString());
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    }
    void TearDown() override
    {
        setPicker(nullptr);
        QFile::remove(kept);
        qunsetenv("VANTOR_STANDIN_MODE");
    }
    static void setMode(const std::string &modes) { qputenv("VANTOR_STANDIN_MODE", QByteArray::fromStdString(modes)); }

    void boot(Harness &h)
    {
        h.load();
        h.app().global().setScreenHost(&screen);
        h.start();
    }
    static Profile current(Harness &h) { return *h.read(currentProfileProvider); }
    static std::string storedText(Harness &h)
    {
        return h.drive(ProfileStorage::readProfile(h.drive(ProfileUpdate::file(current(h)))));
    }
    // The configuration the core was handed last.
    YAML::Node received() const { return QFile::exists(kept) ? YAML::LoadFile(kept.toStdString()) : YAML::Node(); }
    bool receivedProxy(const std::string &name) const
    {
        for (const auto &proxy : received()["proxies"])
            if (proxy["name"].as<std::string>("") == name)
                return true;
        return false;
    }
    bool receivedRule(const std::string &line) const
    {
        for (const auto &rule : received()["rules"])
            if (rule.as<std::string>("") == line)
                return true;
        return false;
    }

    QString kept;
    AnsweringScreenHost screen;
};

} // namespace

TEST_F(ProfileFlows, AddEditCheckPreviewSyncExportAndDelete)
{
    Harness h;
    boot(h);
    const std::string url = h.serveSubscription("/sub", SubscriptionProfile::plainNodes(3));
    AddProfileViewModel add;
    EXPECT_FALSE(add.isUrl(QStringLiteral(" ") + QString::fromStdString(url)));
    add.addFromUrl(QString::fromStdString(url));
    ASSERT_TRUE(h.until([&] { return h.read(currentProfileProvider).has_value(); }));
    ProfilesLogic profiles(h.controller(), h.container());
    ASSERT_EQ(profiles.profiles().size(), 1);
    const QVariantMap card = profiles.profiles().front().toMap();
    EXPECT_TRUE(card.value("isUrl").toBool());
    EXPECT_TRUE(card.value("current").toBool());
    const std::int64_t id = current(h).id;
    ASSERT_TRUE(h.until([&] { return receivedProxy("node-0001"); })) << "the added profile is applied";

    // Edit the name and the interval: stored at once, the profile stays current. Intervals that
    // are not whole numbers are refused with the format text, an empty one with its own text.
    {
        EditProfileLogic edit(h.app().screenServices(), current(h));
        EXPECT_EQ(edit.interval(), QStringLiteral("1440"));
        edit.setLabel(QStringLiteral("Renamed"));
        const AppLocalizations &texts = appLocalizations();
        const struct
        {
            const char *interval;
            std::string error;
        } refused[] = {{"", texts.profileAutoUpdateIntervalNullValidationDesc()},
                       {"1.5", texts.profileAutoUpdateIntervalInvalidValidationDesc()},
                       {"abc", texts.profileAutoUpdateIntervalInvalidValidationDesc()},
                       {"90 ", texts.profileAutoUpdateIntervalInvalidValidationDesc()}};
        for (const auto &c : refused) {
            edit.setInterval(QString::fromLatin1(c.interval));
            EXPECT_FALSE(h.drive(edit.confirm())) << c.interval;
            EXPECT_EQ(edit.errors().value("interval").toString().toStdString(), c.error) << c.interval;
        }
        EXPECT_NE(current(h).label, "Renamed") << "a refused save stores nothing";
        // A shown message follows its field: another wrong text shows its own, a corrected one
        // none; a field without a message stays quiet until the next save.
        edit.setInterval(QString());
        EXPECT_EQ(edit.errors().value("interval").toString().toStdString(), texts.profileAutoUpdateIntervalNullValidationDesc());
        edit.setLabel(QString());
        EXPECT_FALSE(edit.errors().contains("label"));
        edit.setLabel(QStringLiteral("Renamed"));
        edit.setInterval(QStringLiteral("30"));
        EXPECT_TRUE(edit.errors().isEmpty());
        for (const char *accepted : {"0", "-5", "+7"}) {
            edit.setInterval(QString::fromLatin1(accepted));
            EXPECT_FALSE(edit.validate().contains("interval")) << accepted;
        }
        edit.setInterval(QStringLiteral("90"));
        EXPECT_TRUE(h.drive(edit.confirm()));
        EXPECT_TRUE(edit.errors().isEmpty());
    }
    ASSERT_TRUE(h.until([&] { return current(h).label == "Renamed"; }));
    EXPECT_EQ(current(h).autoUpdateDuration, std::chrono::minutes(90));
    EXPECT_EQ(h.read(currentProfileProvider)->id, id);

    // Some time later (virtual time stands still while the core and the workers are busy, and a
    // new setup is told apart by the stored file's date, in milliseconds).
    h.advance(std::chrono::seconds(5));

    // The stored document in the editor: a text the core refuses keeps the editor open with the
    // core's message; an accepted one becomes the pending document, stored on save.
    {
        EditProfileLogic edit(h.app().screenServices(), current(h));
        h.drive(edit.loadFileInfo());
        EXPECT_TRUE(edit.hasFileInfo());
        const std::string stored = h.drive(edit.storedText());
        ASSERT_NE(stored.find("node-0001"), std::string::npos);
        EXPECT_FALSE(edit.editorChanged(stored));
        const std::size_t asked = screen.questions.size();
        const std::optional<std::string> refused = h.drive(edit.saveEdited("proxies: 12\n"));
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(*refused, "proxies is not a list");
        ASSERT_EQ(screen.questions.size(), asked + 1);
        EXPECT_EQ(screen.questions.back(), "proxies is not a list") << "the core's message is shown";
        EXPECT_FALSE(edit.hasPendingContent());
        std::string changed = stored;
        // The node and its place in the group both renamed, so the core accepts it.
        for (std::size_t at = changed.find("node-0001"); at != std::string::npos; at = changed.find("node-0001"))
            changed.replace(at, 9, "edited-01");
        EXPECT_FALSE(h.drive(edit.saveEdited(changed)).has_value());
        EXPECT_TRUE(edit.hasPendingContent());
        EXPECT_EQ(edit.fileInfo()->size, qint64(changed.size()));
        EXPECT_FALSE(edit.editorChanged(changed)) << "a second edit continues from the saved text";
        screen.answers = {true}; // disable auto update? yes
        EXPECT_TRUE(h.drive(edit.confirm()));
    }
    ASSERT_TRUE(h.until([&] { return !current(h).autoUpdate; }));
    EXPECT_NE(storedText(h).find("edited-01"), std::string::npos);
    EXPECT_TRUE(h.until([&] { return receivedProxy("edited-01"); })) << "the edited profile is applied again";

    // Preview: the configuration built for the profile, read only.
    const std::string preview = h.drive(profiles.previewText(id));
    EXPECT_NE(preview.find("edited-01"), std::string::npos);

    // Sync asks, then downloads the address again.
    screen.answers = {true};
    h.drive(profiles.sync(id));
    EXPECT_NE(storedText(h).find("node-0001"), std::string::npos);

    // Export: the stored file exactly as kept, offered under the display label through the
    // picker the application uses; a cancelled dialog shows nothing.
    ChosenPathDialogs dialogs;
    QTemporaryDir out;
    DialogPicker picker(dialogs, [&]() -> QCoro::Task<QString> { co_return out.path(); });
    setPicker(&picker);
    const std::size_t noticesBefore = screen.notices.size();
    EXPECT_FALSE(h.drive(profiles.exportFile(id)));
    EXPECT_EQ(screen.notices.size(), noticesBefore) << "a cancelled save shows nothing";
    dialogs.folder = out.path();
    EXPECT_TRUE(h.drive(profiles.exportFile(id)));
    EXPECT_EQ(dialogs.offered, QStringList({QStringLiteral("Renamed"), QStringLiteral("Renamed")}));
    QFile exported(out.filePath(QStringLiteral("Renamed")));
    QFile kept(h.drive(ProfileUpdate::file(current(h))));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), kept.readAll());
    ASSERT_EQ(screen.notices.size(), noticesBefore + 1);
    EXPECT_EQ(screen.notices.back(), "Export Success");

    // Delete asks; cancelled keeps it, confirmed removes it and leaves no current profile.
    screen.answers = {false};
    h.drive(profiles.deleteProfile(id));
    EXPECT_EQ(profiles.profiles().size(), 1);
    screen.answers = {true};
    h.drive(profiles.deleteProfile(id));
    EXPECT_TRUE(h.until([&] { return profiles.profiles().isEmpty(); }));
    EXPECT_FALSE(h.read(currentProfileProvider).has_value());
    h.exit();
}

TEST_F(ProfileFlows, OverrideByAnAddedRuleAndByAScriptReachesTheCore)
{
    Harness h;
    boot(h);
    const std::string url = h.serveSubscription("/sub", SubscriptionProfile::plainNodes(2));
    h.drive(h.controller().profileList().addProfileFormURL(url));
    ASSERT_TRUE(h.until([&] { return h.read(currentProfileProvider).has_value(); }));
    const std::int64_t id = current(h).id;
    ASSERT_TRUE(h.until([&] { return receivedProxy("node-0001"); }));
    // A setup still under way when an input changes runs once more with it: let the profile's
    // first one end, so only the page's close hands the core what the page changes.
    h.drive(h.controller().profileSetup().waitForProfileSetup());

    // Standard: an added rule is in the preview and, once the page closes, in what the core gets.
    {
        OverrideLogic override(h.controller(), h.container(), id);
        ProfileRulesLogic rules(h.container(), id);
        EXPECT_EQ(override.overwriteType(), QStringLiteral("standard"));
        RuleForm form = RuleForm::forRule(std::nullopt);
        form.action = RuleAction::DOMAIN_SUFFIX;
        form.content = "blocked.test";
        form.target = "REJECT";
        rules.put(ruleToVariant(form.result(std::nullopt)));
        // The list shows the rule at once; the configuration is built from the database, written after.
        ASSERT_TRUE(h.until([&] {
            const std::optional<SetupState> setup = h.read(currentSetupStateProvider);
            return rules.ruleList().size() == 1 && setup && setup->addedRules.size() == 1;
        }));
        const std::optional<std::string> built = h.drive(override.previewText());
        ASSERT_TRUE(built);
        EXPECT_NE(built->find("DOMAIN-SUFFIX,blocked.test,REJECT"), std::string::npos);
        EXPECT_FALSE(receivedRule("DOMAIN-SUFFIX,blocked.test,REJECT"));
    } // the page closes: the profile is applied again
    EXPECT_TRUE(h.until([&] { return receivedRule("DOMAIN-SUFFIX,blocked.test,REJECT"); }));
    h.drive(h.controller().profileSetup().waitForProfileSetup());

    // Script: a script that adds a proxy; the core receives it once the page closes.
    ScriptsLogic scripts(h.container(), appPath());
    const std::string script = "const main = (config) => {\n"
                               "  config.proxies.push({name: 'from-script', type: 'socks5', server: '127.0.0.1', port: 1080});\n"
                               "  return config;\n}";
    ASSERT_EQ(h.drive(scripts.save(std::nullopt, "adds a proxy", script)), ScriptsLogic::SaveOutcome::Saved);
    ASSERT_TRUE(h.until([&] { return scripts.scripts().size() == 1; }));
    const QString scriptId = scripts.scripts().front().toMap().value("id").toString();
    {
        OverrideLogic override(h.controller(), h.container(), id);
        override.setType(QStringLiteral("script"));
        override.chooseScript(scriptId);
        ASSERT_TRUE(h.until([&] { return override.scriptId() == scriptId; }));
        override.chooseScript(scriptId);
        EXPECT_TRUE(h.until([&] { return override.scriptId().isEmpty(); })) << "choosing the chosen script clears it";
        override.chooseScript(scriptId);
        ASSERT_TRUE(h.until([&] { return override.scriptId() == scriptId; }));
        EXPECT_FALSE(receivedProxy("from-script"));
    }
    EXPECT_TRUE(h.until([&] { return receivedProxy("from-script"); }, std::chrono::seconds(60)));
    EXPECT_FALSE(receivedRule("DOMAIN-SUFFIX,blocked.test,REJECT")) << "the script kind leaves the added rules out";
    h.exit();
}

// A core that never answers the check: the edited text is not taken, the editor stays open with
// "validation timed out", and nothing is stored.
TEST_F(ProfileFlows, AValidationWithoutAnAnswerIsAnError)
{
    setMode("late=validateConfig:600000");
    Harness h;
    h.expectNoAnswer("validateConfig");
    // Stored already: adding it would need the check that gets no answer.
    const std::string document = SubscriptionProfile::plainNodes(2);
    seedStoredProfile(h, h.serveSubscription("/sub", document), document);
    boot(h);
    ASSERT_TRUE(h.until([&] { return h.read(currentProfileProvider).has_value(); }));
    EditProfileLogic edit(h.app().screenServices(), current(h));
    const std::string stored = h.drive(edit.storedText());
    ASSERT_FALSE(stored.empty());
    const std::size_t asked = screen.questions.size();
    const std::optional<std::string> refused = h.drive(edit.saveEdited(stored + "# changed\n"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, EditProfileLogic::kValidationTimedOut);
    ASSERT_EQ(screen.questions.size(), asked + 1);
    EXPECT_EQ(screen.questions.back(), EditProfileLogic::kValidationTimedOut);
    EXPECT_FALSE(edit.hasPendingContent());
    EXPECT_TRUE(edit.editorChanged(stored + "# changed\n")) << "leaving the editor still asks";
    EXPECT_EQ(storedText(h), stored);
    h.exit();
}
