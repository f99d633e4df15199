/*
 * Connects the view-models that QML creates to the services of their screens. Those built on a
 * logic class start without services and receive them in classBegin, which QML calls after
 * construction and before it sets any property, so a profileId assigned in QML already finds its
 * container. The add and edit models look the services up when they are used instead. Profile ids
 * arrive from QML as text and are parsed here.
 */
#include "profile_view_models.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "common/string_extension.h"
#include "controller/app_controller.h"
#include "providers/profile_state_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"

namespace {
// Gives nullopt for text such as "" or "12a", so callers can tell it from a real 0.
std::optional<std::int64_t> idOf(const QString &text)
{
    bool ok = false;
    const std::int64_t id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

} // namespace

bool ProfileScreens::available(const QObject *viewModel) { return ScreenServices::of(viewModel).ready(); }

GlobalRulesViewModel::GlobalRulesViewModel(QObject *parent) : GlobalRulesLogic(parent) {}

void GlobalRulesViewModel::classBegin() { useContainer(ScreenServices::of(this).container); }

// The profile id is 0 until QML assigns one.
ProfileRulesViewModel::ProfileRulesViewModel(QObject *parent) : ProfileRulesLogic(0, parent) {}

void ProfileRulesViewModel::classBegin() { useContainer(ScreenServices::of(this).container); }

void ProfileRulesViewModel::setProfileIdText(const QString &id)
{
    const std::optional<std::int64_t> value = idOf(id);
    // Unusable text keeps the present profile, and an unchanged id sends no signal, so a binding
    // is not run again for nothing.
    if (!value || *value == profileId())
        return;
    setProfileId(*value);
    emit profileIdChanged();
}

ScriptsViewModel::ScriptsViewModel(QObject *parent) : ScriptsLogic(parent) {}

void ScriptsViewModel::classBegin()
{
    const ScreenServices services = ScreenServices::of(this);
    // The paths belong to the controller, so without one a null pointer is passed.
    useServices(services.container, services.controller ? &services.controller->paths() : nullptr);
}

ProfilesViewModel::ProfilesViewModel(QObject *parent) : ProfilesLogic(parent) {}

void ProfilesViewModel::classBegin()
{
    const ScreenServices services = ScreenServices::of(this);
    useContainer(services.container);
    useController(services.controller);
}

void AddProfileViewModel::addFromUrl(const QString &url)
{
    // The application is the context, not this object, because the sheet may close and take the
    // view-model with it before the task ends.
    if (AppController *controller = ScreenServices::of(this).controller)
        QCoro::connect(controller->profileList().addProfileFormURL(url.toStdString()), QCoreApplication::instance(), [] {});
}

void AddProfileViewModel::addFromFile()
{
    if (AppController *controller = ScreenServices::of(this).controller)
        QCoro::connect(controller->profileList().addProfileFormFile(), QCoreApplication::instance(), [] {});
}

void AddProfileViewModel::addFromQrCode()
{
    if (AppController *controller = ScreenServices::of(this).controller)
        QCoro::connect(controller->profileList().addProfileFormQrCode(), QCoreApplication::instance(), [] {});
}

bool AddProfileViewModel::isUrl(const QString &text) const { return StringExtension::isUrl(text.toStdString()); }

// The text is kept even when it names no profile; form() is then null, so the page does not go on
// showing the form of an earlier one.
void EditProfileViewModel::setProfileId(const QString &id)
{
    if (id == m_profileId)
        return;
    m_profileId = id;
    const ScreenServices services = ScreenServices::of(this);
    const std::optional<std::int64_t> value = idOf(id);
    const std::optional<Profile> profile =
        value && services.ready() ? services.container->read(profileProvider(*value)) : std::nullopt;
    m_form.reset();
    if (profile) {
        m_form = std::make_unique<EditProfileLogic>(services, *profile);
        // The unique_ptr owns the form. Without this mark the JavaScript engine could come to own
        // it too and delete it a second time.
        QQmlEngine::setObjectOwnership(m_form.get(), QQmlEngine::CppOwnership);
        // Tied to the form itself, so the completion is dropped if another id replaces the form
        // first.
        QCoro::connect(m_form->loadFileInfo(), m_form.get(), [] {});
    }
    emit formChanged();
}

OverrideViewModel::OverrideViewModel(QObject *parent) : OverrideLogic(0, parent) {}

void OverrideViewModel::classBegin()
{
    const ScreenServices services = ScreenServices::of(this);
    useContainer(services.container);
    useController(services.controller);
}

// Text that is not a number is ignored. The property's notify signal is the base's profileChanged,
// so none is sent here.
void OverrideViewModel::setProfileIdText(const QString &id)
{
    if (const std::optional<std::int64_t> value = idOf(id))
        setProfileId(*value);
}
