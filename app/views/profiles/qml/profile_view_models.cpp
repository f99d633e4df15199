#include "profile_view_models.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "common/app_path.h"
#include "common/string_extension.h"
#include "controller/app_controller.h"
#include "providers/profile_state_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"

namespace {
AppController *g_controller = nullptr;

std::optional<std::int64_t> idOf(const QString &text)
{
    bool ok = false;
    const std::int64_t id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

} // namespace

AppController *ProfileScreens::controller(const QObject *viewModel)
{
    return g_controller ? g_controller : ScreenServices::of(viewModel).controller;
}

bool ProfileScreens::available(const QObject *viewModel)
{
    return controller(viewModel) && state::ProviderContainer::global();
}

void ProfileScreens::setController(AppController *controller) { g_controller = controller; }

GlobalRulesViewModel::GlobalRulesViewModel(QObject *parent) : GlobalRulesLogic(*state::ProviderContainer::global(), parent) {}

ProfileRulesViewModel::ProfileRulesViewModel(QObject *parent) : ProfileRulesLogic(*state::ProviderContainer::global(), 0, parent)
{}

void ProfileRulesViewModel::setProfileIdText(const QString &id)
{
    const std::optional<std::int64_t> value = idOf(id);
    if (!value || *value == profileId())
        return;
    setProfileId(*value);
    emit profileIdChanged();
}

ScriptsViewModel::ScriptsViewModel(QObject *parent) : ScriptsLogic(*state::ProviderContainer::global(), appPath(), parent) {}

ProfilesViewModel::ProfilesViewModel(QObject *parent) : ProfilesLogic(*state::ProviderContainer::global(), parent) {}

void AddProfileViewModel::addFromUrl(const QString &url)
{
    QCoro::connect(ProfileScreens::controller(this)->profileList().addProfileFormURL(url.toStdString()), QCoreApplication::instance(), [] {});
}

void AddProfileViewModel::addFromFile()
{
    QCoro::connect(ProfileScreens::controller(this)->profileList().addProfileFormFile(), QCoreApplication::instance(), [] {});
}

void AddProfileViewModel::addFromQrCode()
{
    QCoro::connect(ProfileScreens::controller(this)->profileList().addProfileFormQrCode(), QCoreApplication::instance(), [] {});
}

bool AddProfileViewModel::isUrl(const QString &text) const { return StringExtension::isUrl(text.toStdString()); }

void EditProfileViewModel::setProfileId(const QString &id)
{
    if (id == m_profileId)
        return;
    m_profileId = id;
    state::ProviderContainer &container = *state::ProviderContainer::global();
    const std::optional<std::int64_t> value = idOf(id);
    const std::optional<Profile> profile = value ? container.read(profileProvider(*value)) : std::nullopt;
    m_form.reset();
    if (profile) {
        m_form = std::make_unique<EditProfileLogic>(*ProfileScreens::controller(this), container, *profile);
        QQmlEngine::setObjectOwnership(m_form.get(), QQmlEngine::CppOwnership);
        QCoro::connect(m_form->loadFileInfo(), m_form.get(), [] {});
    }
    emit formChanged();
}

OverrideViewModel::OverrideViewModel(QObject *parent) : OverrideLogic(*state::ProviderContainer::global(), 0, parent) {}

void OverrideViewModel::setProfileIdText(const QString &id)
{
    if (const std::optional<std::int64_t> value = idOf(id))
        setProfileId(*value);
}
