#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppController;
class AppPath;
namespace state {
class ProviderContainer;
}

// The developer page's tools. Notices go through the global state's notifier; the copied kernel
// configuration may hold secrets and is never logged.
class DeveloperToolsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DeveloperToolsViewModel(QObject *parent = nullptr);
    DeveloperToolsViewModel(state::ProviderContainer *container, AppController *controller, AppPath *paths,
                            QObject *parent = nullptr);

    Q_INVOKABLE void messageTest();
    // 1000 test lines into the core-log list at once.
    Q_INVOKABLE void logsTest();
    // Clears all local data (the caller asked first); the controller then starts the exit.
    Q_INVOKABLE void clearData();
    Q_INVOKABLE void pruneCache();
    Q_INVOKABLE void copyRuntimeConfig();
    Q_INVOKABLE void copyConfigPath();

signals:
    // A job started by one of the tools ended (tests wait for it).
    void finished(const QString &tool);

private:
    state::ProviderContainer &container() const;
    AppController *controller() const;
    AppPath &paths() const;
    void notice(const QString &text);

    state::ProviderContainer *m_container = nullptr;
    AppController *m_controller = nullptr;
    AppPath *m_paths = nullptr;
};
