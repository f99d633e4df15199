/*
 * Holds an editable copy of a profile's fields beside the original and passes the copy on in
 * confirm(). A save fills m_errors, which then follows the fields through recheck(). A replacement
 * document waits in m_pending, put there by saveEdited() or upload(), and decides which way
 * confirm() stores the profile. Coroutines such as confirm() take a weak_ptr to m_alive before
 * they wait and test it afterwards, because the object may be destroyed meanwhile. Script-facing
 * methods such as save() start them and report to a QML callback.
 */
#include "edit_profile_logic.h"

#include "views/profiles/qml/js_callback.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QCoreApplication>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/scheduler.h"
#include "common/string_extension.h"
#include "controller/app_controller.h"
#include "core/core_calls.h"
#include "l10n/app_localizations.h"
#include "plugins/picker.h"
#include "profile/profile_storage.h"
#include "profile/profile_update.h"
#include "state/provider_container.h"

namespace {
// A whole number, optionally signed (0 and negative intervals are accepted as stored values).
bool isWholeNumber(const QString &text)
{
    // "-7", "0" and "+15" pass; "1.5" and empty text do not.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    return pattern.match(text).hasMatch();
}
constexpr Millis kUpdateAfterUrlChange{300};
} // namespace

// The form works in whole minutes and duration_cast drops the rest, so 90 seconds would appear as
// 1.
EditProfileLogic::EditProfileLogic(const ScreenServices &services, Profile profile, QObject *parent)
    : QObject(parent)
    , m_screens(services)
    , m_controller(*services.controller)
    , m_container(*services.container)
    , m_profile(std::move(profile))
    , m_label(QString::fromStdString(m_profile.label))
    , m_url(QString::fromStdString(m_profile.url))
    , m_autoUpdate(m_profile.autoUpdate)
    , m_interval(QString::number(std::chrono::duration_cast<std::chrono::minutes>(m_profile.autoUpdateDuration).count()))
{}

// The waiting coroutines test expired(), which turns true when the member m_alive is destroyed
// after this body. closed() still needs the controller, so the controller must outlive this
// object.
EditProfileLogic::~EditProfileLogic()
{
    *m_alive = false;
    closed();
}

void EditProfileLogic::setLabel(const QString &text)
{
    if (text != m_label) {
        m_label = text;
        emit formChanged();
        recheck(QStringLiteral("label"));
    }
}

void EditProfileLogic::setUrl(const QString &text)
{
    if (text != m_url) {
        m_url = text;
        emit formChanged();
        recheck(QStringLiteral("url"));
    }
}

void EditProfileLogic::setAutoUpdate(bool on)
{
    if (on != m_autoUpdate) {
        m_autoUpdate = on;
        emit formChanged();
    }
}

void EditProfileLogic::setInterval(const QString &text)
{
    if (text != m_interval) {
        m_interval = text;
        emit formChanged();
        recheck(QStringLiteral("interval"));
    }
}

void EditProfileLogic::recheck(const QString &field)
{
    // A message shown by a save follows the field from then on, so it goes once the field is
    // corrected; a field without a message stays quiet until the next save.
    if (!m_errors.contains(field))
        return;
    // validate() checks the whole form, but just this field's entry is taken, so another field's
    // message does not appear before a save.
    const QVariant now = validate().value(field);
    if (now.isValid())
        m_errors.insert(field, now);
    else
        m_errors.remove(field);
    emit errorsChanged();
}

QString EditProfileLogic::fileInfoText() const
{
    return m_fileInfo ? QString::fromStdString(m_fileInfo->desc()) : QString();
}

QString EditProfileLogic::editorTitle() const
{
    // Built from the stored profile, not from m_label, so the title does not follow what is typed;
    // the id is the alternative to the trimmed label.
    return QString::fromStdString(StringNullExt::takeFirstValid(
        QString::fromStdString(m_profile.label).trimmed().toStdString(), {std::to_string(m_profile.id)}));
}

QVariantMap EditProfileLogic::validate() const
{
    const AppLocalizations &texts = appLocalizations();
    QVariantMap errors;
    if (m_label.isEmpty())
        errors.insert(QStringLiteral("label"), QString::fromStdString(texts.profileNameNullValidationDesc()));
    // The stored address decides, not the typed one: clearing the field of a URL profile gives an
    // error instead of turning it into a profile without an address.
    if (isUrlProfile()) {
        if (m_url.isEmpty())
            errors.insert(QStringLiteral("url"), QString::fromStdString(texts.profileUrlNullValidationDesc()));
        else if (!StringExtension::isUrl(m_url.toStdString()))
            errors.insert(QStringLiteral("url"), QString::fromStdString(texts.profileUrlInvalidValidationDesc()));
    }
    // The interval is read on save even while its row is hidden: an unreadable one is reported
    // instead of stopping the save without a word.
    if (m_interval.isEmpty())
        errors.insert(QStringLiteral("interval"), QString::fromStdString(texts.profileAutoUpdateIntervalNullValidationDesc()));
    else if (!isWholeNumber(m_interval))
        errors.insert(QStringLiteral("interval"), QString::fromStdString(texts.profileAutoUpdateIntervalInvalidValidationDesc()));
    return errors;
}

QCoro::Task<void> EditProfileLogic::loadFileInfo()
{
    std::weak_ptr<bool> alive = m_alive;
    const QString path = co_await ProfileUpdate::file(m_profile);
    const QFileInfo info(path);
    // The wait may outlast the object, so alive is tested before m_fileInfo is touched. When the
    // file does not exist, the info stays as it was and no signal is sent.
    if (alive.expired() || !info.exists())
        co_return;
    m_fileInfo = FileInfo{info.size(), info.lastModified()};
    emit fileInfoChanged();
}

QCoro::Task<std::string> EditProfileLogic::storedText()
{
    // The first call fills the cache, with empty text when the file does not exist; later calls do
    // not read the disk again.
    if (!m_cachedText) {
        const QString path = co_await m_controller.paths().getProfilePath(QString::number(m_profile.id));
        std::string text;
        if (QFileInfo::exists(path))
            text = co_await ProfileStorage::readProfile(path);
        m_cachedText = std::move(text);
    }
    // A copy: a task's co_return of a non-const lvalue moves from it, which would empty the cache.
    co_return std::string(*m_cachedText);
}

QCoro::Task<std::optional<std::string>> EditProfileLogic::saveEdited(std::string text)
{
    std::weak_ptr<bool> alive = m_alive;
    AppController &controller = m_controller;
    std::function<QCoro::Task<std::string>()> check = [&controller, text]() -> QCoro::Task<std::string> {
        co_return co_await controller.core().validateConfigWithData(text);
    };
    const std::optional<std::string> answer =
        co_await m_controller.safeRun<std::string>(std::move(check), false, appLocalizations().tip());
    if (alive.expired())
        co_return std::nullopt;
    if (!answer) // the call itself failed (already shown): the text is not taken
        co_return std::string("failed");
    // An empty string means the core accepted the text; other text is the reason for refusal. The
    // no-answer text is replaced by kValidationTimedOut before it is shown and returned.
    if (!answer->empty()) {
        const std::string message =
            *answer == CoreCalls::noAnswerText(ActionMethod::validateConfig) ? kValidationTimedOut : *answer;
        co_await m_screens.ask(appLocalizations().tip(), message);
        co_return message;
    }
    // Cache and pending bytes change together: editorChanged() then compares with the accepted
    // text, and confirm() finds the same content to store.
    m_cachedText = text;
    m_pending = QByteArray::fromStdString(text);
    if (m_fileInfo)
        m_fileInfo = FileInfo{qint64(text.size()), QDateTime::currentDateTime()};
    emit fileInfoChanged();
    co_return std::nullopt;
}

QCoro::Task<void> EditProfileLogic::upload()
{
    std::weak_ptr<bool> alive = m_alive;
    // The outer optional is empty when the call failed, the inner one when there is no picker or
    // no file came back. Either way the pending content stays as it was.
    const std::optional<std::optional<PickedFile>> picked = co_await m_controller.safeRun<std::optional<PickedFile>>(
        []() -> QCoro::Task<std::optional<PickedFile>> {
            Picker *p = picker();
            if (!p)
                co_return std::nullopt;
            co_return co_await p->pickerFile();
        });
    if (alive.expired() || !picked || !*picked)
        co_return;
    m_pending = (*picked)->bytes;
    if (m_fileInfo)
        m_fileInfo = FileInfo{qint64(m_pending->size()), QDateTime::currentDateTime()};
    emit fileInfoChanged();
}

QCoro::Task<bool> EditProfileLogic::confirm()
{
    m_errors = validate();
    emit errorsChanged();
    if (!m_errors.isEmpty())
        co_return false;
    std::weak_ptr<bool> alive = m_alive;
    Profile edited = m_profile;
    edited.label = m_label.toStdString();
    edited.url = isUrlProfile() ? m_url.toStdString() : m_profile.url;
    edited.autoUpdate = m_autoUpdate;
    edited.autoUpdateDuration = std::chrono::minutes(m_interval.toLongLong());
    const bool urlChanged = edited.url != m_profile.url;

    // Pending content comes first: even when the address changed too, the document is saved and
    // the delayed download below is not started.
    if (m_pending) {
        if (!edited.url.empty() && m_autoUpdate) {
            const std::optional<bool> answer =
                co_await m_screens.ask(appLocalizations().tip(), appLocalizations().profileHasUpdate());
            // A yes turns automatic updating off in the saved profile; a no or an empty answer
            // leaves it on.
            if (answer == true)
                edited.autoUpdate = false;
        }
        // The object may have gone while the question was open, so this test must come before
        // m_pending is read.
        if (alive.expired())
            co_return false;
        const QByteArray bytes = *m_pending;
        // The local reference is used after the next wait, when this object and its members may be
        // gone.
        AppController &controller = m_controller;
        std::function<QCoro::Task<Profile>()> save = [edited, bytes, &controller]() -> QCoro::Task<Profile> {
            co_return co_await controller.core().saveProfileDocument(edited, bytes, true);
        };
        const std::optional<Profile> saved =
            co_await m_controller.safeRun<Profile>(std::move(save), false, appLocalizations().tip());
        if (!saved) // refused by the core: the page stays, the error was shown
            co_return false;
        controller.profileList().putProfile(*saved);
    } else if (urlChanged) {
        // The edit is stored only through the download from the new address.
        AppController &controller = m_controller;
        // Runs on after the page has closed.
        std::function<QCoro::Task<void>()> update = [&controller, edited]() -> QCoro::Task<void> {
            co_await sleepFor(kUpdateAfterUrlChange);
            co_await controller.profileList().updateProfile(edited);
        };
        QCoro::connect(controller.safeRunVoid(std::move(update)), QCoreApplication::instance(), [](bool) {});
    } else {
        m_controller.profileList().putProfile(edited);
    }
    co_return !alive.expired();
}

void EditProfileLogic::call(const QJSValue &callback, const QVariantList &values) { callJs(this, callback, values); }

void EditProfileLogic::openEditor(const QJSValue &onText)
{
    // With this as the context object, the callback is dropped if the object is destroyed before
    // the text arrives.
    QCoro::connect(storedText(), this, [this, onText](std::string text) { call(onText, {QString::fromStdString(text)}); });
}

void EditProfileLogic::submitEditorText(const QString &text, const QJSValue &onAccepted)
{
    // saveEdited() returns a message on refusal and nothing on acceptance, so the script gets true
    // for an empty result.
    QCoro::connect(saveEdited(text.toStdString()), this,
                   [this, onAccepted](std::optional<std::string> refused) { call(onAccepted, {!refused.has_value()}); });
}

void EditProfileLogic::askCacheChanges(const QString &title, const QJSValue &onAnswer)
{
    // An empty answer counts as no, since an empty optional compared with true gives false.
    QCoro::connect(m_screens.ask(title.toStdString(), appLocalizations().hasCacheChange()), this,
                   [this, onAnswer](std::optional<bool> answer) { call(onAnswer, {answer == true}); });
}

void EditProfileLogic::uploadFile() { QCoro::connect(upload(), this, [] {}); }

void EditProfileLogic::save(const QJSValue &onClosed)
{
    // After a failed validation or a refused document confirm() gives false; onClosed is then not
    // called and the page stays open.
    QCoro::connect(confirm(), this, [this, onClosed](bool close) {
        if (close)
            call(onClosed, {});
    });
}

bool EditProfileLogic::handleBack(const QJSValue &onClosed)
{
    // A pending document is what raises the question; changes to the form fields alone let the
    // page close at once. The caller closes the page itself on true and waits for onClosed on
    // false.
    if (!m_pending)
        return true;
    QCoro::connect(m_screens.ask(appLocalizations().tip(), appLocalizations().fileIsUpdate()), this,
                   [this, onClosed](std::optional<bool> answer) {
                       // A yes goes through save(), which can still keep the page open, for
                       // example when a field is invalid. Otherwise the page closes and the
                       // pending document is not stored.
                       if (answer == true)
                           save(onClosed);
                       else
                           call(onClosed, {});
                   });
    return false;
}

void EditProfileLogic::closed()
{
    // Both the page and the destructor can call this; the flag lets autoApplyProfile() run once
    // per object.
    if (m_closedOnce)
        return;
    m_closedOnce = true;
    m_controller.profileList().autoApplyProfile();
}
