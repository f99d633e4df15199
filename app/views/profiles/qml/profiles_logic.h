#pragma once

#include <QByteArray>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/profile.h"
#include "models/selector_states.h"
#include "models/view_records.h"
#include "state/subscription.h"

class AppController;
namespace state {
class ProviderContainer;
}

// The export's suggested file name: the display label without path separators, ".." and
// control characters (a label comes from a subscription's headers); "profile" when nothing is left.
std::string exportFileName(const std::string &label);

// The profiles page and its cards: the list with the current profile and each card's updating
// flag, selecting, syncing one or all (failures collected into one dialog), previewing the built
// configuration, copying the address, exporting the stored file, deleting, and the new order.
class ProfilesLogic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(bool updatingAll READ updatingAll NOTIFY updatingAllChanged FINAL)
    // The grid's columns: one per 280 logical pixels of the content width.
    Q_PROPERTY(int columns READ columns NOTIFY profilesChanged FINAL)

public:
    // Offers the bytes under the suggested name; true when the user chose a place and it was written.
    // The application's save dialog (the installed picker) unless a test sets another.
    using SaveFile = std::function<QCoro::Task<bool>(QString suggestedName, QByteArray bytes)>;

    ProfilesLogic(AppController &controller, state::ProviderContainer &container, QObject *parent = nullptr);
    ~ProfilesLogic() override;

    void setSaveFile(SaveFile saveFile) { m_saveFile = std::move(saveFile); }

    QVariantList profiles() const;
    bool loading() const { return m_loading; }
    bool updatingAll() const { return m_updatingAll; }
    int columns() const { return m_state.columns; }
    const std::vector<Profile> &profileList() const { return m_state.profiles; }
    std::optional<Profile> profile(std::int64_t id) const;

    Q_INVOKABLE void select(const QString &id);

    // Asks first; then every address profile at once; the failures in one dialog at the end.
    QCoro::Task<void> syncAll();
    // Without the question (the page asked): nothing while an update of all runs.
    QCoro::Task<std::vector<UpdatingMessage>> updateProfiles(std::vector<Profile> profiles);
    QCoro::Task<void> sync(std::int64_t id);
    QCoro::Task<void> deleteProfile(std::int64_t id);
    // The configuration built for the profile, as YAML (empty when it cannot be built).
    QCoro::Task<std::string> previewText(std::int64_t id);
    QCoro::Task<bool> exportFile(std::int64_t id);
    void copyLink(std::int64_t id);
    // The sort sheet's order (by id); the controller keeps only the first.
    Q_INVOKABLE void reorder(const QStringList &ids);

    Q_INVOKABLE void syncAllProfiles();
    Q_INVOKABLE void syncProfile(const QString &id);
    Q_INVOKABLE void deleteProfileAsked(const QString &id);
    Q_INVOKABLE void preview(const QString &id, const QJSValue &onText);
    Q_INVOKABLE void exportProfile(const QString &id);
    Q_INVOKABLE void copyProfileLink(const QString &id);

signals:
    void profilesChanged();
    void loadingChanged();
    void updatingAllChanged();

protected:
    // The QML type's: the container and controller are handed over once QML has given the
    // view-model its engine (without a container the list stays empty).
    explicit ProfilesLogic(QObject *parent);
    void useContainer(state::ProviderContainer *container);
    void useController(AppController *controller) { m_controller = controller; }
    void call(const QJSValue &callback, const QVariantList &values);

    AppController *m_controller = nullptr;
    state::ProviderContainer *m_container = nullptr;

private:
    QCoro::Task<bool> confirm(std::string message);
    void watchUpdating();

    SaveFile m_saveFile;
    // What the getters answer, kept by the listeners: a getter that read the container would
    // recompute a marked provider inside the QML binding asking, whose listener then signals a
    // change within that binding (a binding loop).
    ProfilesState m_state;
    bool m_loading = false;
    std::set<std::int64_t> m_updating;
    bool m_updatingAll = false;
    state::Subscription m_profilesSub;
    state::Subscription m_loadingSub;
    std::vector<state::Subscription> m_updatingSubs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
