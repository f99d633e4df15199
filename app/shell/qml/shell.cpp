/*
 * Holds the state that the QML root reads and forwards its actions to hooks supplied by the host;
 * an unset hook is skipped or replaced by a local default. The first frame starts a timer chain in
 * which scheduleAttach() and tryAttach() alternate until the navigator is ready, then the attach
 * hook runs once, followed by afterAttach. Setters emit only on a real change, apart from
 * setBootstrap(). The host should set its hooks before the first frame, since the update check is
 * copied at that moment.
 */
#include "shell.h"

#include <QFile>
#include <QHash>
#include <QQmlEngine>

#include "shell/startup/error_hooks.h"

namespace {
QStringList defaultNavigationLabels()
{
    return {QStringLiteral("dashboard"), QStringLiteral("proxies"), QStringLiteral("profiles"), QStringLiteral("tools")};
}
} // namespace

Shell::Shell(QObject *parent)
    : QObject(parent), m_notices(new StatusNoticesViewModel(this)),
      m_navigationModel(new NavigationLabelsModel(defaultNavigationLabels(), this))
{
}

Shell *Shell::instance()
{
    // Created on first use and never deleted, so it does not depend on the order of destruction at
    // exit.
    static Shell *shell = new Shell(nullptr);
    return shell;
}

Shell *Shell::create(QQmlEngine *, QJSEngine *)
{
    Shell *shell = instance();
    // Without this the QML engine would take ownership of the singleton and delete it along with
    // itself, while instance() still hands out the pointer.
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

void Shell::setBootstrap(BootstrapViewModel *bootstrap)
{
    m_bootstrap = bootstrap;
    emit bootstrapChanged();
}

void Shell::setSignedIn(bool value)
{
    if (m_signedIn == value)
        return;
    m_signedIn = value;
    emit signedInChanged();
}

void Shell::setPageLabel(const QString &label)
{
    if (m_pageLabel == label)
        return;
    m_pageLabel = label;
    emit pageLabelChanged();
}

void Shell::setLabelSettings(bool showLabel, bool animateToPage)
{
    if (m_showLabel == showLabel && m_animateToPage == animateToPage)
        return;
    m_showLabel = showLabel;
    m_animateToPage = animateToPage;
    // One signal serves both values, because animateToPage also notifies through showLabelChanged.
    emit showLabelChanged();
}

void Shell::firstFrame()
{
    // Later calls are ignored, so neither the attach chain nor the update check is started twice.
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    scheduleAttach();
    // Not cancelled with the root: the check runs once, independent of the attach.
    auto check = m_hooks.updateCheck;
    // The callback holds its own copy of the hook and does not touch this object, so replacing the
    // hooks later does not affect it.
    scheduler().singleShot(kUpdateCheckDelay, [check] {
        if (check)
            check();
    });
}

void Shell::scheduleAttach()
{
    m_attachTimer.cancel();
    m_attachTimer = scheduler().singleShot(kAttachDelay, [this] { tryAttach(); });
}

void Shell::tryAttach()
{
    if (m_attached || m_attaching)
        return;
    if (!m_navigatorReady) {
        // Attempts come 120 ms apart. Failures 1 to 30 schedule another one and the 31st gives up,
        // about 3.7 s after the first frame; no further attempt is scheduled then.
        if (++m_failedAttempts > kAttachAttempts) {
            // Giving up silently would leave a hidden window and no core: the host shows the
            // error screen instead.
            if (m_hooks.attachGaveUp)
                m_hooks.attachGaveUp();
            return;
        }
        scheduleAttach();
        return;
    }
    // Set before the coroutine starts, so that a call arriving while the attach hook is suspended
    // does not start a second attach.
    m_attaching = true;
    // The object is passed as a parameter so that it lives in the coroutine's frame and not in the
    // temporary lambda.
    ErrorHooks::runGuarded([](Shell *self) -> QCoro::Task<void> {
        if (self->m_hooks.attach) {
            auto attach = self->m_hooks.attach();
            co_await std::move(attach);
        }
        // The flags change before the signal, so listeners read attached as true, and afterAttach
        // runs only once they have been told.
        self->m_attaching = false;
        self->m_attached = true;
        ErrorHooks::controllerAttached();
        emit self->attachedChanged();
        if (self->m_hooks.afterAttach) {
            auto after = self->m_hooks.afterAttach();
            co_await std::move(after);
        }
    }(this));
}

void Shell::setNavigationLabels(const QStringList &labels)
{
    if (m_navigationModel->labels() == labels)
        return;
    m_navigationModel->setLabels(labels);
    emit navigationLabelsChanged();
}

void Shell::startSplash()
{
    // A second call while the branding is showing restarts the full duration; the signal is
    // emitted only if it was hidden.
    m_splashTimer.cancel();
    if (!m_splashShowing) {
        m_splashShowing = true;
        emit splashShowingChanged();
    }
    m_splashTimer = scheduler().singleShot(kSplashDuration, [this] {
        m_splashShowing = false;
        emit splashShowingChanged();
    });
}

void Shell::backOrExit()
{
    if (m_hooks.backOrExit)
        ErrorHooks::runGuarded(m_hooks.backOrExit());
}

void Shell::exitApplication()
{
    if (m_hooks.exit)
        ErrorHooks::runGuarded(m_hooks.exit());
}

QString Shell::pageSource(const QString &label) const
{
    static const QHash<QString, QString> features{{QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
                                                  {QStringLiteral("proxies"), QStringLiteral("Proxies")},
                                                  {QStringLiteral("profiles"), QStringLiteral("Profiles")},
                                                  {QStringLiteral("tools"), QStringLiteral("Tools")}};
    const QString feature = features.value(label);
    if (!feature.isEmpty()) {
        // For "proxies" this gives ":/Orvane/Proxies/ProxiesPage.qml", the form QFile understands;
        // the "qrc" prefix added below makes it a URL for QML. Unknown labels and features without
        // a page file fall through to the placeholder.
        const QString path = QStringLiteral(":/Orvane/%1/%1Page.qml").arg(feature);
        if (QFile::exists(path))
            return QStringLiteral("qrc") + path;
    }
    return QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml");
}

void Shell::toPage(const QString &label)
{
    // With a hook set, the label is not changed here; the host has to bring it back through
    // setPageLabel(). The same division applies to toggleShowLabel() and setLabelSettings().
    if (m_hooks.toPage)
        m_hooks.toPage(label);
    else
        setPageLabel(label);
}

void Shell::toggleShowLabel()
{
    if (m_hooks.setShowLabel)
        m_hooks.setShowLabel(!m_showLabel);
    else
        setLabelSettings(!m_showLabel, m_animateToPage);
}

void Shell::reportViewSize(double width, double height)
{
    if (m_hooks.viewSize)
        m_hooks.viewSize(width, height);
}

void Shell::reportSideWidth(double width)
{
    if (m_hooks.sideWidth)
        m_hooks.sideWidth(width);
}

void Shell::resetForTests()
{
    m_attachTimer.cancel();
    m_splashTimer.cancel();
    m_notices->clear();
    m_splashShowing = true;
    emit splashShowingChanged();
    m_hooks = {};
    m_navigatorReady = false;
    m_attached = false;
    m_attaching = false;
    m_firstFrameSeen = false;
    m_failedAttempts = 0;
    m_signedIn = false;
    m_pageLabel = QStringLiteral("dashboard");
    m_showLabel = true;
    m_animateToPage = false;
    // Goes through the setter so that the model's rows are updated step by step and views stay in
    // line. The three signals after it are emitted whether or not the values differ.
    setNavigationLabels(defaultNavigationLabels());
    emit signedInChanged();
    emit pageLabelChanged();
    emit showLabelChanged();
}
