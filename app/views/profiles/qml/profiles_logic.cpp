/*
 * Drives the list of profiles: it shows them to QML and runs their updates, deletion, preview,
 * export and reordering. useContainer copies the providers' state into members and listens for
 * changes, and the QML list is built from those copies. Actions that QML starts come in with text
 * ids, which are parsed and passed to coroutines working through the controller. A coroutine may
 * outlast this object, so those that touch it after a wait can first test a weak pointer to
 * m_alive.
 */
#include "profiles_logic.h"

#include "views/profiles/qml/js_callback.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "common/app_error.h"
#include "common/date_time_extension.h"
#include "controller/app_controller.h"
#include "screen_services/screen_services.h"
#include "core/background_tasks.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_events.h"
#include "plugins/picker.h"
#include "profile/profile_update.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"

// Turns a profile label into a usable file name. For example " ..my.profile. " loses the double
// dot, then the outer blanks and the last dot, and becomes "my.profile"; a label with nothing left
// becomes "profile".
std::string exportFileName(const std::string &label)
{
    std::string name;
    // Read as unsigned, since the bytes of non-ASCII UTF-8 letters could be negative as plain char
    // and would then be dropped as control characters.
    for (unsigned char c : label) {
        if (c < 0x20 || c == 0x7F || std::string_view(Picker::kForbiddenNameCharacters).find(char(c)) != std::string_view::npos)
            continue;
        name.push_back(char(c));
    }
    // Searched again after each removal, because a longer run of dots leaves another pair:
    // "a....b" becomes "a..b" and then "ab".
    for (std::size_t at = name.find(".."); at != std::string::npos; at = name.find(".."))
        name.erase(at, 2);
    // Leading and trailing blanks and dots make names some systems refuse or hide.
    const auto keep = [](char c) { return c != ' ' && c != '.'; };
    while (!name.empty() && !keep(name.front()))
        name.erase(name.begin());
    while (!name.empty() && !keep(name.back()))
        name.pop_back();
    return name.empty() ? std::string("profile") : name;
}

namespace {
// Empty, malformed or too large text gives nullopt, which the callers take as a request to do
// nothing.
std::optional<std::int64_t> idOf(const QString &text)
{
    bool ok = false;
    const std::int64_t id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

// The save dialog of the running application: the picker writes the bytes where the user chose.
QCoro::Task<bool> saveThroughPicker(QString suggestedName, QByteArray bytes)
{
    Picker *files = picker();
    if (!files)
        co_return false;
    const std::optional<std::string> path = co_await files->saveFile(suggestedName.toStdString(), std::move(bytes));
    // No path means that nothing was saved, which counts as false and not as an error.
    co_return path.has_value();
}
} // namespace

// Delegates to the constructor below, so the save function and the language signal are set up the
// same way whichever constructor is used.
ProfilesLogic::ProfilesLogic(AppController &controller, state::ProviderContainer &container, QObject *parent)
    : ProfilesLogic(parent)
{
    useController(&controller);
    useContainer(&container);
}

// Leaves the object without container and controller until useContainer and useController supply
// them.
ProfilesLogic::ProfilesLogic(QObject *parent) : QObject(parent), m_saveFile(saveThroughPicker)
{
    // The cards' age texts are in the language in force: a change of language words them anew.
    connect(&LocaleEvents::instance(), &LocaleEvents::loaded, this, &ProfilesLogic::profilesChanged);
}

// Fills the copies first and then listens, so the list is right before the first change arrives. A
// null container leaves the object without subscriptions.
void ProfilesLogic::useContainer(state::ProviderContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    m_state = m_container->read(profilesStateProvider);
    m_loading = m_container->read(loadingProvider(LoadingTag::profiles));
    m_profilesSub = m_container->listen(profilesStateProvider, [this](const ProfilesState &state) {
        m_state = state;
        // Done before the signal, so that QML reads the new list together with updating flags that
        // match it.
        watchUpdating();
        emit profilesChanged();
    });
    m_loadingSub = m_container->listen(loadingProvider(LoadingTag::profiles), [this](bool loading) {
        m_loading = loading;
        emit loadingChanged();
    });
    watchUpdating();
}

ProfilesLogic::~ProfilesLogic() { *m_alive = false; }

// Rebuilds the set of profiles being updated, with one listener for each profile in the list. It
// runs at each change of the list, since profiles may have come, gone or changed their key.
void ProfilesLogic::watchUpdating()
{
    m_updatingSubs.clear();
    m_updating.clear();
    for (const Profile &profile : m_state.profiles) {
        // The listener keeps the id by value, because the profile it came from may be replaced
        // along with m_state.
        const std::int64_t id = profile.id;
        if (m_container->read(isUpdatingProvider(profile.updatingKey())))
            m_updating.insert(id);
        m_updatingSubs.push_back(m_container->listen(isUpdatingProvider(profile.updatingKey()), [this, id](bool updating) {
            if (updating)
                m_updating.insert(id);
            else
                m_updating.erase(id);
            emit profilesChanged();
        }));
    }
}

std::optional<Profile> ProfilesLogic::profile(std::int64_t id) const
{
    return ProfilesExt::getProfile(profileList(), id);
}

// Builds the rows for QML. Ids travel as text because a JavaScript number holds whole numbers
// exactly only up to 2^53. A profile that was never updated has an empty age, and one without
// subscription data has no "info" key at all.
QVariantList ProfilesLogic::profiles() const
{
    const ProfilesState &state = m_state;
    QVariantList list;
    for (const Profile &p : state.profiles) {
        QVariantMap map{{QStringLiteral("id"), QString::number(p.id)},
                        {QStringLiteral("label"), QString::fromStdString(p.realLabel())},
                        {QStringLiteral("url"), QString::fromStdString(p.url)},
                        {QStringLiteral("isUrl"), !p.url.empty()},
                        {QStringLiteral("current"), state.currentProfileId == p.id},
                        {QStringLiteral("age"), p.lastUpdateDate ? QString::fromStdString(DateTimeExtension::lastUpdateTimeDesc(*p.lastUpdateDate))
                                                                 : QString()},
                        {QStringLiteral("updating"), m_updating.contains(p.id)}};
        if (p.subscriptionInfo)
            map.insert(QStringLiteral("info"), QVariantMap{{QStringLiteral("upload"), qint64(p.subscriptionInfo->upload)},
                                                           {QStringLiteral("download"), qint64(p.subscriptionInfo->download)},
                                                           {QStringLiteral("total"), qint64(p.subscriptionInfo->total)},
                                                           {QStringLiteral("expire"), qint64(p.subscriptionInfo->expire)}});
        list.append(map);
    }
    return list;
}

void ProfilesLogic::select(const QString &id)
{
    if (auto value = idOf(id); value && m_container)
        m_container->notifier(currentProfileIdProvider).setState(*value);
}

// True only for a clear yes while this object still exists. A dialog that ends without an answer
// gives nullopt and counts as no, so after a false result callers return without touching their
// members.
QCoro::Task<bool> ProfilesLogic::confirm(std::string message)
{
    // Taken before the wait, because afterwards m_alive itself may be gone.
    std::weak_ptr<bool> alive = m_alive;
    const std::optional<bool> answer = co_await ScreenServices::of(this).ask(appLocalizations().tip(), std::move(message));
    co_return !alive.expired() && answer == true;
}

QCoro::Task<void> ProfilesLogic::syncAll()
{
    // The list is fixed before the question, so profiles added while the dialog is open are not
    // part of this run.
    const std::vector<Profile> list = profileList();
    if (!co_await confirm(appLocalizations().confirmUpdateSubscribeQuestion()))
        co_return;
    const std::vector<UpdatingMessage> failures = co_await updateProfiles(list);
    if (failures.empty())
        co_return;
    if (const auto show = ScreenServices::of(this).showAllUpdatingMessagesDialog)
        co_await show(failures);
}

// Updates the profiles that have a URL and returns the failures. A call made while another run is
// going returns an empty list at once, which syncAll treats as nothing to report.
QCoro::Task<std::vector<UpdatingMessage>> ProfilesLogic::updateProfiles(std::vector<Profile> profiles)
{
    if (m_updatingAll)
        co_return {};
    m_updatingAll = true;
    emit updatingAllChanged();
    std::weak_ptr<bool> alive = m_alive;
    auto failures = std::make_shared<std::vector<UpdatingMessage>>();
    // All updates start together; each failure is recorded in the order it happens.
    std::vector<QCoro::Task<void>> runs;
    for (const Profile &profile : profiles) {
        if (profile.url.empty())
            continue;
        // The lambda captures nothing and takes its data as parameters: those are copied into the
        // coroutine, while captures would vanish with the temporary lambda at the end of this
        // statement.
        runs.push_back([](AppController &controller, Profile p,
                          std::shared_ptr<std::vector<UpdatingMessage>> out) -> QCoro::Task<void> {
            try {
                ProfileList::UpdateOptions options;
                options.showLoading = true;
                co_await controller.profileList().updateProfile(p, options);
            } catch (...) {
                // Caught for each profile, so one failure neither cuts short the waits below nor
                // skips the reset of m_updatingAll.
                out->push_back({p.realLabel(), describeException(std::current_exception())});
            }
        }(*m_controller, profile, failures));
    }
    // The tasks are already running, so waiting in list order does not make them take turns. If
    // the third fails before the first, it still comes first in the failures.
    for (auto &run : runs)
        co_await std::move(run);
    // The object may have gone during the waits. The failures live apart from it and can be
    // returned either way.
    if (!alive.expired()) {
        m_updatingAll = false;
        emit updatingAllChanged();
    }
    co_return std::vector<UpdatingMessage>(*failures);
}

QCoro::Task<void> ProfilesLogic::sync(std::int64_t id)
{
    if (!co_await confirm(appLocalizations().confirmUpdateSubscribeQuestion()))
        co_return;
    // Looked up after the answer, so the profile is used as it stands now; one deleted in the
    // meantime ends the action.
    const std::optional<Profile> p = profile(id);
    if (!p || p->url.empty())
        co_return;
    // The closure holds the controller and a copy of the profile instead of this, so it does not
    // depend on the view-model while the update runs.
    AppController &controller = *m_controller;
    std::function<QCoro::Task<void>()> update = [&controller, profile = *p]() -> QCoro::Task<void> {
        ProfileList::UpdateOptions options;
        options.showLoading = true;
        co_await controller.profileList().updateProfile(profile, options);
    };
    co_await m_controller->loadingRun(std::move(update), LoadingTag::profiles);
}

QCoro::Task<void> ProfilesLogic::deleteProfile(std::int64_t id)
{
    const AppLocalizations &texts = appLocalizations();
    if (!co_await confirm(texts.deleteTip(texts.profile())))
        co_return;
    co_await m_controller->profileList().deleteProfile(id);
}

// An unknown id gives an empty text. Otherwise the configuration is built first and then encoded
// as YAML, each step awaited.
QCoro::Task<std::string> ProfilesLogic::previewText(std::int64_t id)
{
    if (!profile(id))
        co_return std::string();
    Json config = co_await m_controller->profileSetup().getProfileWithId(id);
    co_return co_await encodeYamlTask(std::move(config));
}

// True only when the file was written where the user chose. A cancelled dialog gives false without
// the success message.
QCoro::Task<bool> ProfilesLogic::exportFile(std::int64_t id)
{
    const std::optional<Profile> p = profile(id);
    if (!p || !m_saveFile)
        co_return false;
    std::weak_ptr<bool> alive = m_alive;
    // Copied so that the task can call it without reaching back into this object.
    SaveFile saveFile = m_saveFile;
    std::function<QCoro::Task<bool>()> save = [profile = *p, saveFile]() -> QCoro::Task<bool> {
        // The stored file exactly as it is kept (the encrypted form).
        const QString path = co_await ProfileUpdate::file(profile);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        co_return co_await saveFile(QString::fromStdString(exportFileName(profile.realLabel())), bytes);
    };
    const std::optional<bool> saved =
        co_await m_controller->safeRun<bool>(std::move(save), false, appLocalizations().tip());
    if (saved == true && !alive.expired())
        ScreenServices::of(this).tell(appLocalizations().exportSuccess());
    co_return saved == true;
}

void ProfilesLogic::copyLink(std::int64_t id)
{
    const std::optional<Profile> p = profile(id);
    if (!p || p->url.empty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(p->url));
    ScreenServices::of(this).tell(appLocalizations().copySuccess());
}

// Ids that cannot be parsed or are not in the list are skipped: "3", "x", "1" gives profiles 3 and
// 1 in that order. If none is left, the stored order stays untouched.
void ProfilesLogic::reorder(const QStringList &ids)
{
    std::vector<Profile> ordered;
    for (const QString &id : ids)
        if (auto value = idOf(id))
            if (auto p = profile(*value))
                ordered.push_back(*p);
    if (!ordered.empty())
        m_controller->profileList().reorder(ordered);
}

void ProfilesLogic::call(const QJSValue &callback, const QVariantList &values) { callJs(this, callback, values); }

// The task starts with the call; connecting it to an empty function lets QML start it without
// waiting for an end.
void ProfilesLogic::syncAllProfiles() { QCoro::connect(syncAll(), this, [] {}); }

void ProfilesLogic::syncProfile(const QString &id)
{
    if (auto value = idOf(id))
        QCoro::connect(sync(*value), this, [] {});
}

void ProfilesLogic::deleteProfileAsked(const QString &id)
{
    if (auto value = idOf(id))
        QCoro::connect(deleteProfile(*value), this, [] {});
}

void ProfilesLogic::preview(const QString &id, const QJSValue &onText)
{
    const std::optional<std::int64_t> value = idOf(id);
    const std::optional<Profile> p = value ? profile(*value) : std::nullopt;
    // Checked here although previewText checks as well, so that an unknown id does not call back
    // with an empty text.
    if (!p)
        return;
    // The label is kept from the moment of asking, and the callback is dropped if this object is
    // destroyed before the text is ready.
    QCoro::connect(previewText(*value), this, [this, onText, label = QString::fromStdString(p->realLabel())](std::string text) {
        call(onText, {label, QString::fromStdString(text)});
    });
}

void ProfilesLogic::exportProfile(const QString &id)
{
    if (auto value = idOf(id))
        QCoro::connect(exportFile(*value), this, [](bool) {});
}

void ProfilesLogic::copyProfileLink(const QString &id)
{
    if (auto value = idOf(id))
        copyLink(*value);
}
