#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class AppStateManager;
enum class AppLifecycle;
class ConnectivityManager;
class HotKeyManager;
class TrayManager;

// The C++ half of one desktop manager of the root application's stack: built from the running
// services once the QML around it is complete, gone with it. Without loaded services (screen
// tests of the stack) it does nothing.
class DesktopManager : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    enum Kind { None, Tray, HotKeys, AppState, Connectivity };
    Q_ENUM(Kind)

    explicit DesktopManager(QObject *parent = nullptr);
    ~DesktopManager() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool active() const { return m_active; }

    // Pointer activity over the application (the app-state manager resumes rendering).
    Q_INVOKABLE void pointerActivity();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void kindChanged();
    void windowChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void reportLifecycle();
    AppLifecycle currentLifecycle() const;

    Kind m_kind = None;
    QPointer<QWindow> m_window;
    bool m_complete = false;
    bool m_active = false;
    std::unique_ptr<TrayManager> m_tray;
    std::unique_ptr<HotKeyManager> m_hotKeys;
    std::unique_ptr<AppStateManager> m_appState;
    std::unique_ptr<ConnectivityManager> m_connectivity;
    int m_lastLifecycle = -1;
};
