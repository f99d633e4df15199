/*
 * Presents the dashboard logic and the cloud plan to QML as properties and calls. classBegin()
 * swaps the placeholder logic for one on the engine's services, and from then on the logic's
 * onChanged becomes changed() and updates of the plan provider become planChanged(). Getters keep
 * no copies: they ask the logic or the provider on each read. The indicator type below follows the
 * same pattern with a DashboardLogic of its own, but does not start a load.
 */
#include "dashboard_view_model.h"

#include <QDirIterator>

#include "cloud/login_state.h"
#include "cloud/vip_state.h"
#include "enum/enum_traits.h"
#include "l10n/fixed_texts.h"
#include "screen_services/plan_loader.h"
#include "state/state.h"
#include "views/dashboard/dashboard_logic.h"

namespace {
QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}
} // namespace

// The logic built on empty services keeps m_page non-null, so getters may run before classBegin()
// without a check.
DashboardViewModel::DashboardViewModel(QObject *parent)
    : QObject(parent), m_page(std::make_unique<DashboardLogic>(ScreenServices{}))
{
}

// QML calls this after construction and before it assigns properties, so the services are looked
// up here and not in the constructor.
void DashboardViewModel::classBegin()
{
    const ScreenServices services = ScreenServices::of(this);
    m_page = std::make_unique<DashboardLogic>(services);
    // Connected before load() starts, so a change reported during the load already reaches QML.
    m_page->onChanged = [this] { emit changed(); };
    m_plan = std::make_unique<PlanLoader>(services);
    if (services.ready()) {
        m_plan->registerWithLoginState();
        m_vip = services.container->listen(vipProvider, [this](const VipModel &) { emit planChanged(); });
    }
    // The returned object is dropped at the end of the function, so nothing here waits for the
    // load or looks at its outcome.
    auto loading = m_page->load();
    (void)loading;
}

// Defaulted here because the header only forward-declares DashboardLogic and PlanLoader, and
// unique_ptr needs the complete types to delete them.
DashboardViewModel::~DashboardViewModel() = default;

namespace {
// Looks the services up on every call and falls back to a default VipModel when they are not
// ready, so the plan getters always have a value to show.
VipModel currentVip(const QObject *page)
{
    const auto services = ScreenServices::of(page);
    return services.ready() ? services.container->read(vipProvider) : VipModel{};
}
} // namespace

bool DashboardViewModel::professional() const
{
    return m_page->professional();
}

QStringList DashboardViewModel::cards() const
{
    QStringList list;
    for (const auto card : m_page->cards())
        list << qs(std::string(enumName(card)));
    return list;
}

bool DashboardViewModel::announcementVisible() const
{
    return m_page->announcement().visible;
}

bool DashboardViewModel::announcementUnread() const
{
    return m_page->announcement().unread;
}

QString DashboardViewModel::announcementText() const
{
    return qs(m_page->announcement().stripText);
}

bool DashboardViewModel::coreChipVisible() const
{
    return m_page->coreChipVisible();
}

QString DashboardViewModel::coreStatus() const
{
    return qs(std::string(enumName(m_page->coreStatus())));
}

bool DashboardViewModel::ddnsEnabled() const
{
    return m_page->ddnsEnabled();
}

namespace {
// The values are packed as alpha, red, green, blue; the leading FF makes each colour opaque. A
// status outside the three cases gives an invalid QColor.
QColor ddnsStatusColor(DdnsDetectionStatus status)
{
    switch (status) {
    case DdnsDetectionStatus::checking:
        return QColor::fromRgba(0xFFFFC857);
    case DdnsDetectionStatus::success:
        return QColor::fromRgba(0xFF22E58B);
    case DdnsDetectionStatus::failed:
        return QColor::fromRgba(0xFFFF4567);
    }
    return {};
}
} // namespace

QColor DashboardViewModel::ddnsColor() const
{
    return ddnsStatusColor(m_page->ddnsStatus());
}

QString DashboardViewModel::planState() const
{
    switch (currentVip(this).state) {
    case VipState::loading:
        return "loading";
    case VipState::normal:
        return "normal";
    case VipState::abnormal:
        return "abnormal";
    case VipState::error:
        return "error";
    }
    return {};
}

QString DashboardViewModel::planName() const
{
    // Trimming turns a name made only of spaces into an empty string, matching the test in
    // planActive().
    return qs(currentVip(this).planName).trimmed();
}

QString DashboardViewModel::expiryText() const
{
    return qs(currentVip(this).expiryText);
}

QString DashboardViewModel::usedText() const
{
    return qs(currentVip(this).usedTrafficText);
}

QString DashboardViewModel::totalText() const
{
    return qs(currentVip(this).totalTrafficText);
}

double DashboardViewModel::ratio() const
{
    return currentVip(this).usedRatio;
}

bool DashboardViewModel::planActive() const
{
    // One copy feeds all the tests below, so they judge the same model.
    const VipModel vip = currentVip(this);
    const bool expired = vip.expiryText.find(FixedText::planExpiredMark) != std::string::npos || vip.state == VipState::abnormal;
    // All three conditions must hold: a normal state with a named plan still gives false when the
    // expiry text contains the expired mark, and so does a name of blanks only.
    return vip.state == VipState::normal && !qs(vip.planName).trimmed().isEmpty() && !expired;
}

int DashboardViewModel::columns(double contentWidth) const
{
    return DashboardLogic::columns(contentWidth);
}

void DashboardViewModel::firstFrame()
{
    // The page shows only while someone is signed in; a page built without a sign-in (tests, the
    // shell's own screens) leaves the cloud alone.
    const ScreenServices services = ScreenServices::of(this);
    // The pointer is tested before value() is called on it; the order of these conditions matters.
    if (!services.ready() || !services.loginState || !services.loginState->value())
        return;
    auto loading = services.loginState->loadVipIfNeeded();
    (void)loading;
}

void DashboardViewModel::switchLayout()
{
    auto switching = m_page->switchLayout();
    (void)switching;
}

void DashboardViewModel::syncAnnouncement()
{
    m_page->syncAnnouncement();
}

QVariant DashboardViewModel::announcementDialog() const
{
    // The four entries come from a single announcement() result, so title, text, button and link
    // belong together.
    const auto a = m_page->announcement();
    return QVariantMap{{"title", qs(a.dialogTitle)}, {"content", qs(a.dialogContent)}, {"button", qs(a.buttonText)},
                       {"link", qs(a.link)}};
}

void DashboardViewModel::announcementClosed(bool pressedButton)
{
    m_page->announcementClosed(pressedButton);
}

void DashboardViewModel::restartCore()
{
    auto restarting = m_page->restartCore();
    (void)restarting;
}

void DashboardViewModel::ddnsTapped()
{
    m_page->ddnsTapped();
}

QString DashboardViewModel::vipPageSource() const
{
    // Searches the compiled-in resources by file name, so the page may sit in any subfolder below
    // this root.
    QDirIterator it(QStringLiteral(":/Orvane"), {QStringLiteral("CloudVipPage.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    // The iterator gives a path starting with ":/", and the prefix makes it a URL:
    // ":/a/CloudVipPage.qml" becomes "qrc:/a/CloudVipPage.qml". The first match wins.
    return it.hasNext() ? QStringLiteral("qrc") + it.next() : QString();
}

DdnsIndicatorViewModel::DdnsIndicatorViewModel(QObject *parent)
    : QObject(parent), m_page(std::make_unique<DashboardLogic>(ScreenServices{}))
{
}

void DdnsIndicatorViewModel::classBegin()
{
    // Assigning a new logic destroys the placeholder, so onChanged has to be set on the new object
    // afterwards.
    m_page = std::make_unique<DashboardLogic>(ScreenServices::of(this));
    m_page->onChanged = [this] { emit changed(); };
}

DdnsIndicatorViewModel::~DdnsIndicatorViewModel() = default;

bool DdnsIndicatorViewModel::enabled() const
{
    return m_page->ddnsEnabled();
}

QColor DdnsIndicatorViewModel::color() const
{
    return ddnsStatusColor(m_page->ddnsStatus());
}

QString DdnsIndicatorViewModel::statusText() const
{
    return QString::fromStdString(DashboardLogic::ddnsTapText(m_page->ddnsStatus()));
}

void DdnsIndicatorViewModel::tap()
{
    m_page->ddnsTapped();
}
