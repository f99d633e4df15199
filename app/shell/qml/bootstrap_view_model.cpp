/*
 * Runs the start-up checks and steps as coroutines and reports the outcome as a phase that the QML
 * pages follow. schedule() queues runLoadSequence(), which awaits runSteps(); that ends in a
 * prompt phase or in Ready, while an exception goes to handleFailure(), which either repairs and
 * reruns or shows the error page. The pages come back in through skipRuntimeCheck(), retry() and
 * repairAndRetry(), and each of these can queue a new sequence. The coroutines share the m_alive
 * flag, which tells them after a suspension whether the object still exists.
 */
#include "bootstrap_view_model.h"

#include <QMetaObject>

#include "common/app_error.h"
#include "database/database.h"
#include "shell/startup/bootstrap_rules.h"

namespace {
constexpr Millis kCopyNoticeDuration{2000};
}

BootstrapViewModel::BootstrapViewModel(Steps steps, QObject *parent) : QObject(parent), m_steps(std::move(steps))
{
    // runSteps() uses the registry without a null check, so a caller that leaves it out gets the
    // platform's own.
    if (!m_steps.registry)
        m_steps.registry = platformStartupRegistry();
}

// Coroutine frames hold their own reference to the flag, so they can still read it once this
// object is gone. The timer's callback captures this and has to be cancelled here.
BootstrapViewModel::~BootstrapViewModel()
{
    *m_alive = false;
    m_copyNoticeTimer.cancel();
}

void BootstrapViewModel::start()
{
    schedule();
}

void BootstrapViewModel::schedule()
{
    // The queued call runs from the event loop, so a rerun asked for by handleFailure() starts
    // after the current sequence has unwound. Qt drops the call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { runLoadSequence(); }, Qt::QueuedConnection);
}

QString BootstrapViewModel::errorText() const
{
    if (!m_error)
        return QStringLiteral("Bad state: unknown");
    return QString::fromStdString(describeException(m_error));
}

bool BootstrapViewModel::offersRepair() const
{
    return m_error && (BootstrapRules::errorScreenOffersRepair(m_error) || (databaseDamaged() && m_steps.repairDatabase));
}

bool BootstrapViewModel::databaseDamaged() const
{
    if (!m_error)
        return false;
    try {
        // Rethrowing is the way to learn the type held by an exception_ptr; the handler also
        // matches classes derived from DatabaseDamagedError.
        std::rethrow_exception(m_error);
    } catch (const DatabaseDamagedError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString BootstrapViewModel::windowsPromptBody() const
{
    return QString::fromStdString(BootstrapRules::windowsPromptBody(m_buildNumber));
}

const char *BootstrapViewModel::phaseName(Phase phase)
{
    switch (phase) {
    case Loading: return "loading";
    case WindowsUnsupported: return "windowsUnsupported";
    case VcRequired: return "vcRequired";
    case Error: return "error";
    case Ready: return "ready";
    }
    return "?";
}

// Emits even when the phase stays the same: the error text, the repair offer and the prompt body
// notify through this signal too, so a second failure on the error page still refreshes them. Set
// those values before calling this.
void BootstrapViewModel::setPhase(Phase phase)
{
    m_phase = phase;
    emit phaseChanged();
}

QCoro::Task<void> BootstrapViewModel::runLoadSequence()
{
    auto alive = m_alive;
    ++m_sequences;
    std::exception_ptr failure;
    try {
        auto steps = runSteps();
        co_await std::move(steps);
    } catch (...) {
        // The exception is only stored here, because C++ does not allow co_await inside a catch
        // handler.
        failure = std::current_exception();
    }
    if (failure && *alive) {
        auto handle = handleFailure(failure);
        co_await std::move(handle);
    }
}

QCoro::Task<void> BootstrapViewModel::runSteps()
{
    auto alive = m_alive;
    m_buildNumber = m_steps.registry->windowsBuildNumber();
    // An unknown build number passes the check. Stopping at a prompt is a normal return, not a
    // failure, so handleFailure() is not involved.
    if (m_buildNumber && *m_buildNumber < BootstrapRules::kMinimumWindowsBuild) {
        setPhase(WindowsUnsupported);
        co_return;
    }
    if (!m_skipRuntimeCheck && !m_steps.registry->vcRuntimeLikelyInstalled()) {
        setPhase(VcRequired);
        co_return;
    }
    // The query starts here and is awaited only before initState, so it overlaps the steps
    // between. Without a platformVersion step the version is 0.
    auto version = m_steps.platformVersion ? m_steps.platformVersion() : []() -> QCoro::Task<int> { co_return 0; }();
    if (m_steps.preferencesReady) {
        auto ready = m_steps.preferencesReady();
        co_await std::move(ready);
    }
    if (m_steps.upgradeMarker) {
        auto marker = m_steps.upgradeMarker();
        co_await std::move(marker);
    }
    // The base address and the sign-in run together with the version query.
    std::optional<QCoro::Task<void>> prime, login;
    // A QCoro task starts running when its coroutine is called, so both are under way before
    // either is awaited below. They start only after the preference store and the upgrade marker
    // are done.
    if (m_steps.primeBaseUrl)
        prime.emplace(m_steps.primeBaseUrl());
    if (m_steps.restoreLogin)
        login.emplace(m_steps.restoreLogin());
    if (prime)
        co_await std::move(*prime);
    if (login)
        co_await std::move(*login);
    const int platformVersion = co_await std::move(version);
    state::ProviderContainer *container = nullptr;
    if (m_steps.initState) {
        auto init = m_steps.initState(platformVersion);
        container = co_await std::move(init);
    }
    if (m_steps.installHttpOverrides)
        m_steps.installHttpOverrides();
    if (!*alive)
        co_return;
    // The container is set before the phase, so whoever reacts to Ready already finds it.
    m_container = container;
    setPhase(Ready);
    if (m_steps.refreshBaseUrl)
        m_steps.refreshBaseUrl();
}

QCoro::Task<void> BootstrapViewModel::handleFailure(std::exception_ptr error)
{
    auto alive = m_alive;
    m_error = error;
    m_stack.clear();
    // The flag is set before the repair and never cleared, not even by retry(). If the rerun meets
    // the same format error, it goes straight to the error page instead of repairing in a loop.
    if (!m_repairTried && BootstrapRules::isPreferencesFormatError(error, m_steps.preferenceStoreName)) {
        m_repairTried = true;
        std::exception_ptr repairFailure;
        try {
            if (m_steps.forceRepair) {
                auto repair = m_steps.forceRepair();
                co_await std::move(repair);
            }
        } catch (...) {
            repairFailure = std::current_exception();
        }
        if (!*alive)
            co_return;
        if (!repairFailure) {
            // The phase is left alone here, so the splash stays up during the rerun. Without a
            // forceRepair step this path is taken as well, and a second format error then ends in
            // Error.
            schedule();
            co_return;
        }
        // A repair that fails itself shows its own error instead of the splash for ever.
        if (m_steps.reportUncaught)
            m_steps.reportUncaught(repairFailure);
        m_error = repairFailure;
    }
    setPhase(Error);
}

void BootstrapViewModel::skipRuntimeCheck()
{
    // The rerun starts from the top, so the Windows build is checked again; only the runtime check
    // is left out.
    m_skipRuntimeCheck = true;
    setPhase(Loading);
    schedule();
}

void BootstrapViewModel::retry()
{
    m_error = nullptr;
    m_stack.clear();
    setPhase(Loading);
    schedule();
}

void BootstrapViewModel::repairAndRetry()
{
    if (m_repairing)
        return;
    m_repairing = true;
    emit repairingChanged();
    // The object and the flag are passed as parameters because a coroutine copies its parameters
    // into its frame, whereas captures would die with this temporary lambda.
    [](BootstrapViewModel *self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            // The error on screen picks the repair. If the chosen step is not set, nothing is
            // repaired and the retry follows at once.
            const auto &step = self->databaseDamaged() ? self->m_steps.repairDatabase : self->m_steps.forceRepair;
            if (step) {
                auto repair = step();
                co_await std::move(repair);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive)
            co_return;
        self->m_repairing = false;
        emit self->repairingChanged();
        if (failure) {
            // The error screen stays with its buttons enabled again; the failure goes to the log.
            if (self->m_steps.reportUncaught)
                self->m_steps.reportUncaught(failure);
            co_return;
        }
        self->retry();
    }(this, m_alive);
}

QString BootstrapViewModel::copyDetails()
{
    const QString text = QString::fromStdString(BootstrapRules::copyDetailsText(errorText().toStdString(), m_stack));
    if (m_steps.copyText)
        m_steps.copyText(text);
    m_copyNoticeTimer.cancel();
    if (!m_copyNoticeShown) {
        m_copyNoticeShown = true;
        emit copyNoticeShownChanged();
    }
    // Cancelling the earlier timer above makes the last copy count: copies at 0 ms and 1500 ms
    // hide the notice at 3500 ms, and the shown signal is emitted once.
    m_copyNoticeTimer = scheduler().singleShot(kCopyNoticeDuration, [this] {
        m_copyNoticeShown = false;
        emit copyNoticeShownChanged();
    });
    return text;
}

void BootstrapViewModel::openRuntimeDownload()
{
    if (m_steps.openUrl)
        m_steps.openUrl(BootstrapRules::kVcRedistUrl);
}

void BootstrapViewModel::showFailure(std::exception_ptr error)
{
    m_error = error;
    m_stack.clear();
    setPhase(Error);
}
