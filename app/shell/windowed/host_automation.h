#pragma once

#include "shell/headless_host.h"

class BootstrapViewModel;
class QQuickWindow;
class Shell;

// What scripts, tests and start-up measurements read and steer a windowed run by: the lines they
// wait for on stdout (each phase of the bootstrap, the controller's attach, the first frame), the
// end after `--seconds` and, with ORVANE_EXIT_AFTER_FIRST_FRAME set, the end at the first frame.
// Lives from the window's creation to the end of the event loop.
class HostAutomation
{
public:
    HostAutomation(const HeadlessHost::Options &options, BootstrapViewModel &bootstrap, Shell &shell,
                   QQuickWindow &window);
    HostAutomation(const HostAutomation &) = delete;
    HostAutomation &operator=(const HostAutomation &) = delete;

    // The bootstrap reached a new phase; the host calls it before it and the screens react, so the
    // line comes first.
    void phaseReached() const;
    // The window drew its first visible frame. False when the run ends there: the work waiting for
    // the first frame then never starts, which keeps it out of the measurement.
    bool firstFrameDrawn() const;

private:
    BootstrapViewModel &m_bootstrap;
    Shell &m_shell;
    bool m_exitAfterFirstFrame = false;
};
