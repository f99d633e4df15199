/*
 * Reports a windowed run's progress on stdout and can end the run through the shell. The
 * constructor arms the attach line and the timed exit; the host calls the other methods as phases
 * and the first frame arrive.
 */
#include "host_automation.h"

#include <chrono>
#include <string>

#include <QQuickWindow>
#include <QTimer>

#include "shell/qml/bootstrap_view_model.h"
#include "shell/qml/shell.h"

HostAutomation::HostAutomation(const HeadlessHost::Options &options, BootstrapViewModel &bootstrap, Shell &shell,
                               QQuickWindow &window)
    : m_bootstrap(bootstrap), m_shell(shell),
      m_exitAfterFirstFrame(qEnvironmentVariableIsSet("ORVANE_EXIT_AFTER_FIRST_FRAME"))
{
    // Tied to the shell and the bootstrap, not to this object, so it captures only the shell.
    QObject::connect(&shell, &Shell::attachedChanged, &bootstrap, [&shell] {
        if (shell.attached())
            HeadlessHost::printLine("controller: attached");
    });
    // Zero or less sets no limit; the timer is dropped if the window goes first.
    if (options.seconds > 0)
        QTimer::singleShot(std::chrono::seconds(options.seconds), &window, [&shell] { shell.exitApplication(); });
}

void HostAutomation::phaseReached() const
{
    HeadlessHost::printLine(std::string("bootstrap: ") + BootstrapViewModel::phaseName(m_bootstrap.phase()));
    if (m_bootstrap.phase() == BootstrapViewModel::Error)
        HeadlessHost::printLine("error: " + m_bootstrap.errorText().toStdString());
}

bool HostAutomation::firstFrameDrawn() const
{
    HeadlessHost::printLine("window: first frame");
    if (!m_exitAfterFirstFrame)
        return true;
    m_shell.exitApplication();
    return false;
}
