#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "shell/startup/startup_registry.h"

namespace state {
class ProviderContainer;
}

// The start-up sequence before the application proper exists: the Windows build and runtime
// checks, the wait for the preference store, the upgrade marker, the cloud base address and the
// sign-in restore, the application-state initialisation and the HTTP override. The screens show
// one page per phase (ApplicationBootstrap.qml). The sequence never throws: every failure ends in
// a phase. The first preference format error of a run triggers one forced repair and a silent
// rerun.
class BootstrapViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The host creates the bootstrap")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY phaseChanged)
    Q_PROPERTY(QString stackText READ stackText NOTIFY phaseChanged)
    Q_PROPERTY(bool offersRepair READ offersRepair NOTIFY phaseChanged)
    Q_PROPERTY(QString windowsPromptBody READ windowsPromptBody NOTIFY phaseChanged)
    Q_PROPERTY(bool repairing READ repairing NOTIFY repairingChanged)
    // The "copied" notice of the error screen, shown for two seconds after each copy.
    Q_PROPERTY(bool copyNoticeShown READ copyNoticeShown NOTIFY copyNoticeShownChanged)

public:
    enum Phase { Loading, WindowsUnsupported, VcRequired, Error, Ready };
    Q_ENUM(Phase)

    struct Steps
    {
        std::shared_ptr<StartupRegistry> registry;
        std::function<QCoro::Task<int>()> platformVersion;
        std::function<QCoro::Task<void>()> preferencesReady;
        std::function<QCoro::Task<void>()> upgradeMarker;
        std::function<QCoro::Task<void>()> primeBaseUrl;
        std::function<QCoro::Task<void>()> restoreLogin;
        std::function<QCoro::Task<state::ProviderContainer *>(int version)> initState;
        std::function<void()> installHttpOverrides;
        std::function<void()> refreshBaseUrl;
        // Preferences::forceRecoverAll.
        std::function<QCoro::Task<void>()> forceRepair;
        // Keeps a damaged database aside so the retry starts with a fresh one (the error screen's
        // repair of a damaged database, which only the user starts).
        std::function<QCoro::Task<void>()> repairDatabase;
        // The base name of the preference store's file.
        std::string preferenceStoreName = "shared_preferences";
        // Opens an address in the browser; false when the platform cannot.
        std::function<bool(const std::string &url)> openUrl;
        // Puts a text on the clipboard.
        std::function<void(const QString &text)> copyText;
        // Records an error nothing else handles (the crash log).
        std::function<void(std::exception_ptr)> reportUncaught;
    };

    explicit BootstrapViewModel(Steps steps, QObject *parent = nullptr);
    ~BootstrapViewModel() override;

    // Schedules the first load sequence.
    void start();

    Phase phase() const { return m_phase; }
    // The phase as the host's output names it ("loading", "error", ...).
    static const char *phaseName(Phase phase);
    QString errorText() const;
    QString stackText() const { return QString::fromStdString(m_stack); }
    bool offersRepair() const;
    QString windowsPromptBody() const;
    bool repairing() const { return m_repairing; }
    bool copyNoticeShown() const { return m_copyNoticeShown; }
    state::ProviderContainer *container() const { return m_container; }
    std::optional<long long> buildNumber() const { return m_buildNumber; }
    bool runtimeCheckSkipped() const { return m_skipRuntimeCheck; }
    int sequencesRun() const { return m_sequences; }

    // The runtime prompt's skip: the check is skipped for the rest of the run.
    Q_INVOKABLE void skipRuntimeCheck();
    // The error screen's retry: back to the splash and a new sequence.
    Q_INVOKABLE void retry();
    // The error screen's repair: one forced repair (of the preferences, or for a damaged database
    // the database set aside), then the retry; a second press while it runs does nothing.
    Q_INVOKABLE void repairAndRetry();
    // "=== ERROR ===" text on the clipboard; shows the copy notice for two seconds (a second copy
    // meanwhile starts the two seconds again).
    Q_INVOKABLE QString copyDetails();
    // The runtime prompt's download button.
    Q_INVOKABLE void openRuntimeDownload();

    // Shows the error screen for a failure after start-up (the controller never attached).
    void showFailure(std::exception_ptr error);

signals:
    void phaseChanged();
    void repairingChanged();
    void copyNoticeShownChanged();

private:
    void schedule();
    QCoro::Task<void> runLoadSequence();
    QCoro::Task<void> runSteps();
    QCoro::Task<void> handleFailure(std::exception_ptr error);
    void setPhase(Phase phase);
    bool databaseDamaged() const;

    Steps m_steps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Phase m_phase = Loading;
    std::exception_ptr m_error;
    std::string m_stack;
    state::ProviderContainer *m_container = nullptr;
    bool m_skipRuntimeCheck = false;
    bool m_repairTried = false;
    bool m_repairing = false;
    bool m_copyNoticeShown = false;
    TimerHandle m_copyNoticeTimer;
    std::optional<long long> m_buildNumber;
    int m_sequences = 0;
};
