#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <QStringList>

// Only one instance per user session: the first start holds a lock file and listens on a local
// socket, both named after the guard; a later start asks it to show and raise its window and
// ends. The lock is held for the whole life of the process; the system drops it when the process
// ends (a stale lock of a crashed process is taken over).
class SingleInstanceGuard
{
public:
    enum class Outcome { First, Activated, Windowless, NoAnswer };

    struct Options
    {
        // Where the lock file and the socket live; the first of defaultFolders() that is the
        // user's alone when empty. A folder that is not the user's alone (or whose socket name
        // would be too long) is not used: the start then goes on without a guard.
        QString folder;
        int tries = 50;
        int intervalMs = 200;
    };

    explicit SingleInstanceGuard(Options options);
    ~SingleInstanceGuard();

    // The folders tried in order: XDG_RUNTIME_DIR, "orvane-" and the user id in the temporary
    // folder, "orvane-instance" in the user's cache folder.
    static QStringList defaultFolders();
    // The first candidate that is a folder only this user can enter (made 0700 when missing);
    // empty when none is.
    static QString chooseFolder(const QStringList &candidates);

    // First: this process continues (and listens); Activated: the running instance showed its
    // window; Windowless: it runs without screens and has no window to show; NoAnswer: it never
    // answered within the tries (the caller tells the user of both).
    Outcome acquire();
    // Takes the guard when nobody holds it (and answers later starts), without asking a running
    // instance for anything: false when another instance holds it. Runs without screens use it.
    bool tryAcquire();
    // Called on the event loop when a later start asks for the window. Without one the instance
    // answers that it has no window (a run without screens).
    void setActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }

    QString lockPath() const;
    QString socketPath() const;

private:
    // Takes the lock; true also when no lock can be made at all (that never blocks a start).
    bool takeLock();
    void listen();
    std::optional<Outcome> askRunningInstance();

    Options m_options;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_onActivate;
};
