// The rule dialog's lines, the rule lists' selection and order on a real database (kept across a
// restart), and the scripts' save rules on real files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "controller/screen_host.h"
#include "database/database.h"
#include "providers/database_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "support/async_test.h"
#include "support/controller_wiring.h"
#include "support/temp_app_path.h"
#include "answering_screen_host.h"
#include "views/profiles/qml/profile_view_models.h"
#include "views/profiles/qml/profiles_logic.h"
#include "views/profiles/rule_form.h"
#include "views/profiles/qml/rule_list_logic.h"
#include "views/profiles/qml/scripts_logic.h"

using state::ProviderContainer;

namespace {

// Fields are built in the order they are declared and destroyed in reverse. The database needs the
// temp paths and the container needs both, so reordering these fields would break construction or
// leave the container pointing at a destroyed database.
struct Env
{
    ScopedTempAppPath env;
    std::unique_ptr<Database> db = std::make_unique<Database>(env.paths());
    std::unique_ptr<ProviderContainer> c = make();
    std::unique_ptr<ProviderContainer> make()
    {
        // Both overrides hand over raw pointers. Env keeps ownership, so a container made here
        // must be gone before the database it was given.
        return std::make_unique<ProviderContainer>(std::vector<state::Override>{
            databaseProvider.overrideWithValue(db.get()), appPathProvider.overrideWithValue(&env.paths())});
    }
    // A new run on the same files: database and container built afresh.
    void restart()
    {
        // The container goes first because it holds a raw pointer to the old database. On the next
        // line the new Database is constructed before the assignment destroys the old one, so the
        // two exist together for a moment; callers let pending jobs finish before restarting.
        c.reset();
        db = std::make_unique<Database>(env.paths());
        c = make();
    }
    bool settle(const std::function<bool()> &condition)
    {
        // Each poll flushes the container before testing, so the condition reads provider state
        // with pending updates applied.
        return waitUntil([&] {
            c->flush();
            return condition();
        });
    }
};

// Keeps just the rule texts in list order, so comparisons check content and sequence without
// involving ids or order keys.
std::vector<std::string> values(const std::vector<Rule> &rules)
{
    std::vector<std::string> out;
    for (const Rule &r : rules)
        out.push_back(r.value);
    return out;
}

} // namespace

TEST(RuleForm, BuildsTheLineOfEachActionWithAndWithoutFlags)
{
    // The two flags are what the user ticked; the line shows which of them the action lets
    // through. DOMAIN with both ticked still gives "DOMAIN,c,DIRECT", while IP-CIDR gives
    // ",src,no-resolve", in that order.
    struct Case
    {
        const char *action;
        bool src, noResolve;
        const char *line;
    };
    const Case cases[] = {
        {"DOMAIN-SUFFIX", false, false, "DOMAIN-SUFFIX,c,DIRECT"},
        {"DOMAIN", true, true, "DOMAIN,c,DIRECT"},
        {"IP-CIDR", true, true, "IP-CIDR,c,DIRECT,src,no-resolve"},
        {"IP-CIDR6", false, true, "IP-CIDR6,c,DIRECT,no-resolve"},
        {"GEOIP", true, false, "GEOIP,c,DIRECT,src"},
        {"IP-ASN", false, false, "IP-ASN,c,DIRECT"},
        {"SRC-IP-ASN", true, true, "SRC-IP-ASN,c,DIRECT,src,no-resolve"},
        {"IP-SUFFIX", false, true, "IP-SUFFIX,c,DIRECT,no-resolve"},
        {"PROCESS-NAME", true, true, "PROCESS-NAME,c,DIRECT"},
        {"DST-PORT", false, true, "DST-PORT,c,DIRECT"},
    };
    for (const Case &c : cases) {
        RuleForm form = RuleForm::forRule(std::nullopt);
        // The optional is dereferenced without a check, so each action text in the table has to be
        // one that actionFromText knows.
        form.action = *RuleForm::actionFromText(c.action);
        form.content = "c";
        form.src = c.src;
        form.noResolve = c.noResolve;
        EXPECT_EQ(form.line(), c.line) << c.action;
        // A flag in the expected line proves that the action takes parameters, and a ticked flag
        // missing from it proves that it does not. With neither ticked, as for IP-ASN, the line
        // cannot tell, so the last clause compares hasParams() with itself and the row passes
        // either way.
        EXPECT_EQ(form.hasParams(), std::string(c.line).find(",src") != std::string::npos ||
                                        std::string(c.line).find(",no-resolve") != std::string::npos ||
                                        (!c.src && !c.noResolve && form.hasParams()))
            << c.action;
    }

    // A new form: the first offered action and the first target; 30 actions, MATCH not among them.
    const RuleForm fresh = RuleForm::forRule(std::nullopt);
    EXPECT_EQ(fresh.action, RuleAction::DOMAIN);
    EXPECT_EQ(fresh.target, "DIRECT");
    EXPECT_FALSE(fresh.hasParams());
    EXPECT_EQ(RuleForm::actionTexts().size(), 30u);
    EXPECT_FALSE(RuleForm::actionFromText("MATCH").has_value());
    // MATCH is offered as a target although it is refused as an action.
    EXPECT_EQ(RuleForm::targets(), (std::vector<std::string>{"DIRECT", "REJECT", "MATCH"}));

    // Editing keeps id and order key; blanks and an unknown target stay as typed.
    Rule given{42, "IP-CIDR,c,REJECT,no-resolve", std::string("a0")};
    RuleForm edit = RuleForm::forRule(given);
    EXPECT_EQ(edit.action, RuleAction::IP_CIDR);
    EXPECT_EQ(edit.target, "REJECT");
    EXPECT_TRUE(edit.noResolve);
    EXPECT_FALSE(edit.src);
    // With nothing edited, splitting the line into fields and joining them again must give back an
    // equal rule, including id 42 and order key "a0".
    EXPECT_EQ(edit.result(given), given);
    edit.content = "  ";
    edit.target = "Proxy Group";
    // Two spaces count as content; it takes an empty string to make the form invalid.
    EXPECT_TRUE(edit.valid());
    EXPECT_EQ(edit.result(given).value, "IP-CIDR,  ,Proxy Group,no-resolve");
    edit.content.clear();
    EXPECT_FALSE(edit.valid());
    // Without a given rule the result gets a nonzero id of its own and no order key.
    const Rule added = fresh.result(std::nullopt);
    EXPECT_NE(added.id, 0);
    EXPECT_FALSE(added.order.has_value());
}

TEST(GlobalRules, SelectionDeleteAndOrderPersistAcrossARestart)
{
    AnsweringScreenHost screen;
    ScopedScreenDialogs dialogs(screen);
    Env e;
    // Declared outside the block because the expected order is compared again after the restart.
    std::vector<std::string> moved;
    {
        // The logic object works on the container by reference, so this block has to end before
        // restart() destroys that container.
        GlobalRulesLogic rules(*e.c);
        for (const char *line : {"DOMAIN,a,DIRECT", "DOMAIN,b,DIRECT", "DOMAIN,c,DIRECT", "DOMAIN,d,DIRECT"}) {
            rules.put(ruleToVariant(Rule::fromLine(line)));
            QTest::qWait(2); // time-ordered ids
        }
        ASSERT_TRUE(e.settle([&] { return rules.ruleList().size() == 4; }));
        // A snapshot taken before any change, so the ids used below do not depend on how the live
        // list shifts.
        const std::vector<Rule> before = rules.ruleList();

        // Select all, then again: nothing selected; back with a selection only clears it.
        rules.selectAll();
        EXPECT_EQ(rules.selection().size(), 4);
        rules.selectAll();
        EXPECT_FALSE(rules.hasSelection());
        rules.toggle(QString::number(before[0].id));
        EXPECT_TRUE(rules.handleBack());
        EXPECT_FALSE(rules.hasSelection());
        EXPECT_FALSE(rules.handleBack()) << "without a selection the page closes";

        // Delete asks first: cancelled keeps everything, confirmed removes the selected rules.
        rules.toggle(QString::number(before[1].id));
        rules.toggle(QString::number(before[3].id));
        // One refusal is queued and the first delete uses it up. The second delete is confirmed
        // without another answer being queued, and it acts on the same two rules because
        // cancelling kept the selection.
        screen.answers = {false};
        EXPECT_FALSE(runTask(rules.deleteSelectedTask()));
        EXPECT_EQ(rules.ruleList().size(), 4u);
        EXPECT_EQ(rules.selection().size(), 2);
        EXPECT_TRUE(runTask(rules.deleteSelectedTask()));
        EXPECT_FALSE(rules.hasSelection());
        // The selection is already empty when the task returns, but the shorter list may arrive
        // later, so it is waited for.
        ASSERT_TRUE(e.settle([&] { return rules.ruleList().size() == 2; }));
        ASSERT_FALSE(screen.questions.empty());

        // Move the last rule to the top (the drop index counts before the removal).
        const std::vector<std::string> kept = values(rules.ruleList());
        rules.move(1, 0);
        ASSERT_TRUE(e.settle([&] { return values(rules.ruleList()) == std::vector<std::string>{kept[1], kept[0]}; }));
        // Editing keeps the id.
        Rule edited = rules.ruleList().front();
        // After the move the front rule is the former kept[1]. Changing its text while keeping its
        // id makes put() replace it, so the final order is the edited text followed by kept[0].
        edited.value = "DOMAIN,edited,REJECT";
        rules.put(ruleToVariant(edited));
        ASSERT_TRUE(e.settle([&] {
            for (const Rule &r : rules.ruleList())
                if (r.id == edited.id && r.value == edited.value)
                    return true;
            return false;
        }));
        moved = {edited.value, kept[0]};
        // The writes reach the file before the next run opens it.
        ASSERT_TRUE(e.settle([&] { return e.db->jobsInFlight() == 0; }));
    }
    e.restart();
    GlobalRulesLogic again(*e.c);
    // A fresh logic object starts before the stored rows have been read, so the list is awaited
    // before its order is compared.
    ASSERT_TRUE(e.settle([&] { return again.ruleList().size() == 2; }));
    EXPECT_EQ(values(again.ruleList()), moved) << "the moved order and the edit survive a restart";
}

TEST(Scripts, ANameOfAnotherScriptIsRefusedAndLeavesBothFilesUnchanged)
{
    AnsweringScreenHost screen;
    ScopedScreenDialogs dialogs(screen);
    Env e;
    ScriptsLogic scripts(*e.c, e.env.paths());

    // A new script starts with the default text; saving without a name asks for one first.
    ScriptsLogic::EditorInputs fresh = runTask(scripts.editorInputs(std::nullopt));
    EXPECT_EQ(fresh.content, "const main = (config) => {\n  return config;\n}");
    EXPECT_EQ(runTask(scripts.save(std::nullopt, "", "x")), ScriptsLogic::SaveOutcome::NeedsName);
    ASSERT_TRUE(e.settle([&] { return scripts.scripts().isEmpty(); }));
    EXPECT_TRUE(QDir(runTask(e.env.paths().scriptsDirPath())).entryList(QDir::Files).isEmpty())
        << "nothing is written before a name is given";

    EXPECT_EQ(runTask(scripts.save(std::nullopt, "rename", "const main = c => c; // one")), ScriptsLogic::SaveOutcome::Saved);
    EXPECT_EQ(runTask(scripts.save(std::nullopt, "drop", "const main = c => c; // two")), ScriptsLogic::SaveOutcome::Saved);
    ASSERT_TRUE(e.settle([&] { return scripts.scripts().size() == 2; }));
    // The checks below rely on the list following the order of saving: index 0 is "rename" and
    // index 1 is "drop".
    const QVariantMap first = scripts.scripts().at(0).toMap();
    const QVariantMap second = scripts.scripts().at(1).toMap();
    const std::int64_t secondId = second.value("id").toString().toLongLong();
    ScriptsLogic::EditorInputs opened = runTask(scripts.editorInputs(secondId));
    ASSERT_TRUE(opened.script);
    EXPECT_EQ(opened.content, "const main = c => c; // two");

    // Saving "drop" under the name "rename": refused with the message, no file changes.
    const QString folder = runTask(e.env.paths().scriptsDirPath());
    // Reads the file straight from disk, so the checks do not rely on what ScriptsLogic reports.
    // The path is made from the folder and the id, not the label, so it can be worked out whatever
    // the script is called.
    auto text = [&](const QVariantMap &s) {
        QFile f(Script::pathIn(folder, s.value("id").toString().toLongLong()));
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    };
    EXPECT_EQ(runTask(scripts.save(opened.script, "rename", "changed")), ScriptsLogic::SaveOutcome::NameExists);
    EXPECT_EQ(text(first), "const main = c => c; // one");
    EXPECT_EQ(text(second), "const main = c => c; // two");
    EXPECT_EQ(scripts.scripts().at(1).toMap().value("label").toString(), QStringLiteral("drop"));
    // The second argument is the script's present label, which is exempt from the duplicate check;
    // the first is the name being typed.
    EXPECT_EQ(scripts.nameError(QStringLiteral("rename"), QStringLiteral("drop")).toStdString(), "Current Name already exists");
    EXPECT_TRUE(scripts.nameError(QStringLiteral("drop"), QStringLiteral("drop")).isEmpty()) << "its own name is fine";
    EXPECT_FALSE(scripts.nameError(QStringLiteral(""), QStringLiteral("drop")).isEmpty());

    // Its own unchanged name is accepted and writes the new text.
    EXPECT_EQ(runTask(scripts.save(opened.script, "drop", "changed")), ScriptsLogic::SaveOutcome::Saved);
    EXPECT_EQ(text(second), "changed");

    // Select, back clears; delete asks, removes entry, selection and file.
    scripts.select(second.value("id").toString());
    EXPECT_TRUE(scripts.handleBack());
    EXPECT_TRUE(scripts.selectedId().isEmpty());
    scripts.select(second.value("id").toString());
    scripts.select(second.value("id").toString());
    EXPECT_TRUE(scripts.selectedId().isEmpty()) << "a second tap clears";
    scripts.select(second.value("id").toString());
    EXPECT_TRUE(runTask(scripts.deleteSelected()));
    EXPECT_TRUE(scripts.selectedId().isEmpty());
    ASSERT_TRUE(e.settle([&] { return scripts.scripts().size() == 1; }));
    // The list entry is gone by now, so the path comes from the folder and id saved earlier.
    EXPECT_FALSE(QFile::exists(Script::pathIn(folder, secondId)));
}

TEST(Scripts, ThePageWritesAndDeletesInTheRunsFolderNotTheInstalledOne)
{
    AnsweringScreenHost screen;
    GlobalState global;
    global.setScreenHost(&screen);
    Env e;
    QTemporaryDir root;
    // A second set of paths, separate from the one the container was given through
    // appPathProvider. The controller carries this one, and the page is expected to follow the
    // controller.
    AppPath runs(std::make_shared<TempAppPathPlatform>(root.path()));
    const std::unique_ptr<AppController> controller = pathsOnlyController(runs);
    ScreenServices services;
    services.askThrough(global);
    services.container = e.c.get();
    services.controller = controller.get();
    ScreenServices::install(services);
    // A shared_ptr runs its deleter even when it holds null, so this acts as a scope guard that
    // also fires when an ASSERT leaves the test early. Being declared last, it clears the
    // installed services before the controller and container they point to are destroyed.
    const std::shared_ptr<void> uninstall(nullptr, [](void *) { ScreenServices::install(std::nullopt); });
    {
        ScriptsViewModel scripts;
        // The QML engine normally calls this while creating the object. There is no engine here,
        // so the test calls it before using the view model.
        scripts.classBegin();
        EXPECT_EQ(runTask(scripts.save(std::nullopt, "mine", "const main = c => c;")), ScriptsLogic::SaveOutcome::Saved);
        ASSERT_TRUE(e.settle([&] { return scripts.scripts().size() == 1; }));
        const QString id = scripts.scripts().at(0).toMap().value("id").toString();
        const QString file = Script::pathIn(runTask(runs.scriptsDirPath()), id.toLongLong());
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(QDir(runTask(e.env.paths().scriptsDirPath())).entryList(QDir::Files).isEmpty())
            << "the installed file locations are not the run's";
        EXPECT_EQ(runTask(scripts.editorInputs(id.toLongLong())).content, "const main = c => c;");

        scripts.select(id);
        EXPECT_TRUE(runTask(scripts.deleteSelected()));
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST(ProfileExport, SuggestedNamesKeepNoPathOrControlCharacters)
{
    // Forbidden characters are dropped, not replaced: "a\\b:c" becomes "abc", and a tab or newline
    // leaves no space behind. Leading dots go but inner ones stay, so "../../etc/passwd" loses its
    // slashes and dots while "Tokyo.yaml" is unchanged. Outer spaces are trimmed, and when nothing
    // is left, as with " . ", the name falls back to "profile".
    const std::pair<const char *, const char *> cases[] = {
        {"Tokyo.yaml", "Tokyo.yaml"},
        {"../../etc/passwd", "etcpasswd"},
        {"a\\b:c", "abc"},
        {"<what?> \"now\" | *", "what now"},
        {"tab\there\nnewline", "tabherenewline"},
        {"..", "profile"},
        {" . ", "profile"},
        {"东京 01", "东京 01"},
    };
    for (const auto &[label, name] : cases)
        EXPECT_EQ(exportFileName(label), name) << label;
}
