/*
 * Backs the scripts page: it mirrors the stored scripts and the page's selected id, and runs the
 * editor's load, save and delete as coroutines. List entries live in scriptsProvider and script
 * texts in files, so save and delete touch both, in a fixed order. The QML entry points convert
 * ids and maps, start a coroutine and, where one is given, pass the result to a callback.
 * useServices must supply the container and the file locations first.
 */
#include "scripts_logic.h"

#include "views/profiles/qml/js_callback.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValue>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/utils.h"
#include "screen_services/screen_services.h"
#include "l10n/app_localizations.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "state/provider_container.h"

namespace {
QVariantMap scriptToVariant(const Script &script)
{
    return {{QStringLiteral("id"), QString::number(script.id)}, {QStringLiteral("label"), QString::fromStdString(script.label)}};
}
// "42" gives 42, while "" and "4x" give none. No selection and a new script both arrive as empty
// text and rely on this.
std::optional<std::int64_t> idOf(const QString &text)
{
    bool ok = false;
    const std::int64_t id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}
} // namespace

ScriptsLogic::ScriptsLogic(state::ProviderContainer &container, AppPath &paths, QObject *parent)
    : ScriptsLogic(parent)
{
    useServices(&container, &paths);
}

ScriptsLogic::ScriptsLogic(QObject *parent) : QObject(parent), m_pageKey(Utils::id()) {}

void ScriptsLogic::useServices(state::ProviderContainer *container, AppPath *paths)
{
    m_paths = paths;
    m_container = container;
    if (!m_container)
        return;
    m_scriptsSub = m_container->listen(
        scriptsProvider,
        [this](const notifiers::Scripts::Async &value) {
            std::vector<Script> scripts = value.valueOrNull() ? *value.valueOrNull() : std::vector<Script>{};
            // Only a list that differs is announced, so QML keeps its items when an equal one
            // arrives.
            if (scripts != m_scripts) {
                m_scripts = std::move(scripts);
                emit scriptsChanged();
            }
        },
        true);
    m_selectionSub = m_container->listen(selectedItemProvider(m_pageKey),
                                         [this](const std::optional<std::string> &) { emit selectionChanged(); });
}

ScriptsLogic::~ScriptsLogic() { *m_alive = false; }

QVariantList ScriptsLogic::scripts() const
{
    QVariantList list;
    for (const Script &script : m_scripts)
        list.append(scriptToVariant(script));
    return list;
}

QString ScriptsLogic::selectedId() const
{
    if (!m_container)
        return {};
    const std::optional<std::string> id = m_container->read(selectedItemProvider(m_pageKey));
    return id ? QString::fromStdString(*id) : QString();
}

std::optional<std::int64_t> ScriptsLogic::selected() const { return idOf(selectedId()); }

void ScriptsLogic::select(const QString &id)
{
    if (!m_container)
        return;
    auto &notifier = m_container->notifier(selectedItemProvider(m_pageKey));
    // Selecting the selected id again stores none, which is how a second tap clears it.
    notifier.setState(selectedId() == id ? std::nullopt : std::optional(id.toStdString()));
}

void ScriptsLogic::clearSelection()
{
    if (m_container)
        m_container->notifier(selectedItemProvider(m_pageKey)).setState(std::nullopt);
}

bool ScriptsLogic::handleBack()
{
    if (selectedId().isEmpty())
        return false;
    clearSelection();
    return true;
}

AppPath &ScriptsLogic::paths() const
{
    // Throws rather than returning null, so callers need no check but should call it before
    // changing anything.
    if (!m_paths)
        throw AppError("the scripts page has no file locations");
    return *m_paths;
}

QCoro::Task<QString> ScriptsLogic::scriptsFolder() { co_return co_await paths().scriptsDirPath(); }

QCoro::Task<ScriptsLogic::EditorInputs> ScriptsLogic::editorInputs(std::optional<std::int64_t> id)
{
    EditorInputs inputs;
    // The script is copied because the list may change during the await below. An id that is not
    // in the list leaves it empty, and the editor then opens as for a new script.
    if (id && m_container)
        for (const Script &script : m_container->notifier(scriptsProvider).value())
            if (script.id == *id)
                inputs.script = script;
    std::optional<std::string> text;
    if (inputs.script) {
        inputs.title = inputs.script->label;
        const QString folder = co_await scriptsFolder();
        // A script whose text cannot be read still opens, with its own title and the default text.
        try {
            text = inputs.script->content(folder);
        } catch (const AppError &) {
            text.reset();
        }
    }
    inputs.content = text.value_or(kDefaultScript);
    co_return inputs;
}

QString ScriptsLogic::nameError(const QString &name, const QString &openedLabel) const
{
    const AppLocalizations &texts = appLocalizations();
    if (name.isEmpty())
        return QString::fromStdString(texts.emptyTip(texts.name()));
    // The opened script's own label is allowed, since it would always be found in the list. This
    // only supplies the dialog's message; save makes the same checks again.
    if (name != openedLabel && m_container && m_container->notifier(scriptsProvider).isExits(name.toStdString()))
        return QString::fromStdString(texts.existsTip(texts.name()));
    return {};
}

QCoro::Task<ScriptsLogic::SaveOutcome> ScriptsLogic::save(std::optional<Script> opened, std::string label,
                                                          std::string text)
{
    if (label.empty())
        co_return SaveOutcome::NeedsName;
    if (!m_container)
        co_return SaveOutcome::Failed;
    // Stays empty for a new script, so any label given to one is checked against the list. Opened
    // as "a", a script may be saved as "a" again, but not as "b" when another has that name.
    const std::string openedLabel = opened ? opened->label : std::string();
    auto &scripts = m_container->notifier(scriptsProvider);
    // The name is checked before anything is written: a refused save changes no file.
    if (label != openedLabel && scripts.isExits(label)) {
        const AppLocalizations &texts = appLocalizations();
        co_await ScreenServices::of(this).ask(texts.tip(), texts.existsTip(texts.name()));
        co_return SaveOutcome::NameExists;
    }
    // Starting from the opened script keeps its id, so a rename does not make a second script.
    Script record = opened ? *opened : Script::create(label);
    record.label = label;
    const QString folder = co_await scriptsFolder();
    try {
        // The record that save returns replaces the local one, and it is this one that goes into
        // the list.
        record = record.save(folder, text);
    } catch (const AppError &error) {
        ScreenServices::of(this).tell(error.what());
        co_return SaveOutcome::Failed;
    }
    scripts.put(record);
    co_return SaveOutcome::Saved;
}

QCoro::Task<bool> ScriptsLogic::deleteSelected()
{
    const std::optional<std::int64_t> id = selected();
    if (!id)
        co_return false;
    std::weak_ptr<bool> alive = m_alive;
    const AppLocalizations &texts = appLocalizations();
    const std::optional<bool> answer = co_await ScreenServices::of(this).ask(texts.tip(), texts.deleteTip(texts.script()));
    // A dismissed question has no value and counts as a refusal, like a no. The page may also be
    // gone by now, so this comes before any use of its members.
    if (alive.expired() || answer != true)
        co_return false;
    // Taken before the entry is deleted: if there are no file locations, this throws while the
    // list is still whole. After the await below only locals and this reference are used, not the
    // page.
    AppPath &files = paths();
    m_container->notifier(scriptsProvider).del(*id);
    clearSelection();
    const QString path = co_await files.getScriptPath(QString::number(*id));
    // An entry may have no file, and its deletion still counts as done.
    if (QFile::exists(path))
        QFile::remove(path);
    co_return true;
}

void ScriptsLogic::call(const QJSValue &callback, const QVariant &value) { callJs(this, callback, {value}); }

void ScriptsLogic::openEditor(const QString &id, const QJSValue &onInputs)
{
    QCoro::connect(editorInputs(idOf(id)), this, [this, onInputs](EditorInputs inputs) {
        QVariantMap map{{QStringLiteral("title"), QString::fromStdString(inputs.title)},
                        {QStringLiteral("content"), QString::fromStdString(inputs.content)}};
        // The "script" key is present only for an existing script. The editor hands this map back
        // to saveScript, which needs all three values to rebuild the record.
        if (inputs.script)
            map.insert(QStringLiteral("script"), QVariantMap{{QStringLiteral("id"), QString::number(inputs.script->id)},
                                                             {QStringLiteral("label"), QString::fromStdString(inputs.script->label)},
                                                             {QStringLiteral("lastUpdateTime"), inputs.script->lastUpdateTime}});
        call(onInputs, map);
    });
}

void ScriptsLogic::saveScript(const QVariant &opened, const QString &label, const QString &text, const QJSValue &onDone)
{
    std::optional<Script> script;
    const QVariantMap map = opened.toMap();
    // A null value or a map without a usable id leaves the script empty, and save then creates a
    // new one.
    if (auto id = idOf(map.value(QStringLiteral("id")).toString())) {
        script = Script{*id, map.value(QStringLiteral("label")).toString().toStdString(),
                        map.value(QStringLiteral("lastUpdateTime")).toDateTime()};
    }
    // save takes its arguments by value, so they outlive this call's references while it waits.
    // QML gets the outcome as a number in declaration order, from Saved as 0 to Failed as 3, so
    // reordering the enum changes what it receives.
    QCoro::connect(save(script, label.toStdString(), text.toStdString()), this,
                   [this, onDone](SaveOutcome outcome) { call(onDone, int(outcome)); });
}

void ScriptsLogic::deleteSelectedScript() { QCoro::connect(deleteSelected(), this, [](bool) {}); }

void ScriptsLogic::askSaveChanges(const QJSValue &onAnswer)
{
    // Closing the question without an answer is reported as false.
    QCoro::connect(ScreenServices::of(this).ask(appLocalizations().tip(), appLocalizations().saveChanges()), this,
                   [this, onAnswer](std::optional<bool> answer) { call(onAnswer, answer == true); });
}
