#pragma once

#include <QByteArray>

// Which event dispatcher the headless host's application object gets. Qt on Linux runs its loop
// on GLib's unless QT_NO_GLIB is set, and GLib's loop writes to its wake-up descriptor on every
// post: each queued call pays a system call, and every state update queues its flush. Qt's own
// dispatcher, like the Windows one the product ships with, skips a wake-up that is already pending.
// The windowed host keeps Qt's default: on the X11 platform, drawing the proxies list cost about a
// third more per frame on Qt's own dispatcher than on GLib's, and a GTK platform theme's dialogs run
// on GLib's loop (when one is installed, GLib stays here too).
//
//     EventLoopChoice loopChoice;
//     QApplication app(argc, argv);
//     loopChoice.release();
class EventLoopChoice
{
public:
    // Made just before the application object. An environment that already says which dispatcher
    // to use is left as it is.
    EventLoopChoice();
    ~EventLoopChoice();
    EventLoopChoice(const EventLoopChoice &) = delete;
    EventLoopChoice &operator=(const EventLoopChoice &) = delete;

    // Once the application object exists: takes the variable back out, so child processes (the core,
    // the web view) start with the environment this process was given.
    void release();

private:
    bool m_set = false;
};
