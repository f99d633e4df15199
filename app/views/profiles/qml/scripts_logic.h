#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "models/script.h"
#include "state/subscription.h"

class AppPath;
namespace state {
class ProviderContainer;
}

// The scripts page: the scripts list with one selected script (the page's own
// selectedItemProvider entry), the editor's inputs for a script, its save with the name checks,
// and delete. A save checks the name before anything is written, then writes the file, then
// stores the list entry, so a refused save leaves every file and the list as they were.
class ScriptsLogic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList scripts READ scripts NOTIFY scriptsChanged FINAL)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged FINAL)

public:
    static constexpr const char *kDefaultScript = "const main = (config) => {\n  return config;\n}";

    enum class SaveOutcome { Saved, NeedsName, NameExists, Failed };
    Q_ENUM(SaveOutcome)

    struct EditorInputs
    {
        std::optional<Script> script;
        std::string title;
        std::string content;
    };

    ScriptsLogic(state::ProviderContainer &container, AppPath &paths, QObject *parent = nullptr);
    ~ScriptsLogic() override;

    QVariantList scripts() const;
    QString selectedId() const;
    std::optional<std::int64_t> selected() const;

    // Tapping an item selects it; tapping the selected one clears the selection.
    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE bool handleBack();

    // The script (none for a new one), its label and its text (the default text when it has no file).
    QCoro::Task<EditorInputs> editorInputs(std::optional<std::int64_t> id);
    // The name dialog's message for a name ("" when acceptable).
    Q_INVOKABLE QString nameError(const QString &name, const QString &openedLabel) const;
    // Saves the editor's text for the script opened (none: a new one) under the label.
    QCoro::Task<SaveOutcome> save(std::optional<Script> opened, std::string label, std::string text);
    // Asks first; deletes the entry, clears the selection, then removes the file.
    QCoro::Task<bool> deleteSelected();

    // QML: callbacks receive the results.
    Q_INVOKABLE void openEditor(const QString &id, const QJSValue &onInputs);
    Q_INVOKABLE void saveScript(const QVariant &opened, const QString &label, const QString &text, const QJSValue &onDone);
    Q_INVOKABLE void deleteSelectedScript();
    // Asks "save the changes?"; answers the callback with whether the user confirmed.
    Q_INVOKABLE void askSaveChanges(const QJSValue &onAnswer);

signals:
    void scriptsChanged();
    void selectionChanged();

protected:
    explicit ScriptsLogic(QObject *parent);
    // The lists follow the container's from here on (none: the page stays empty) and the script
    // files are the run's file locations' (none: nothing is read or written); for a view-model QML
    // creates, once QML has given it its engine (classBegin).
    void useServices(state::ProviderContainer *container, AppPath *paths);

private:
    // The run's file locations; throws AppError when the page was given none.
    AppPath &paths() const;
    QCoro::Task<QString> scriptsFolder();
    void call(const QJSValue &callback, const QVariant &value);

    state::ProviderContainer *m_container = nullptr;
    AppPath *m_paths = nullptr;
    std::string m_pageKey;
    std::vector<Script> m_scripts;
    state::Subscription m_scriptsSub;
    state::Subscription m_selectionSub;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
