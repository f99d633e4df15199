#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>

#include "common/scheduler.h"
#include "bootstrap_view_model.h"
#include "navigation_labels_model.h"
#include "status_notices_view_model.h"

class QQmlEngine;
class QJSEngine;

// What the windowed application's QML reaches of the program: the bootstrap, the notices, the
// sign-in flag, the current top-level page, and the actions of the window, the back key and the
// controller's attach. One instance per process; the host fills in the hooks.
class Shell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(BootstrapViewModel *bootstrap READ bootstrap NOTIFY bootstrapChanged)
    Q_PROPERTY(StatusNoticesViewModel *notices READ notices CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY pageLabelChanged)
    Q_PROPERTY(bool showLabel READ showLabel NOTIFY showLabelChanged)
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
    Q_PROPERTY(bool animateToPage READ animateToPage NOTIFY showLabelChanged)
    Q_PROPERTY(bool splashShowing READ splashShowing NOTIFY splashShowingChanged)
    Q_PROPERTY(QStringList navigationLabels READ navigationLabels NOTIFY navigationLabelsChanged)
    // The same labels as rows: the page view's slots follow it, so a changed set keeps the others.
    Q_PROPERTY(NavigationLabelsModel *navigationModel READ navigationModel CONSTANT)

public:
    static constexpr Millis kAttachDelay{120};
    static constexpr int kAttachAttempts = 30;
    static constexpr Millis kUpdateCheckDelay{2000};
    static constexpr Millis kSplashDuration{1200};

    struct Hooks
    {
        // AppController::attach (shows or hides the window, starts the core and the profile).
        std::function<QCoro::Task<void>()> attach;
        // After a successful attach: the start-up subscription update.
        std::function<QCoro::Task<void>()> afterAttach;
        // The update check, 2 s after the first frame.
        std::function<void()> updateCheck;
        std::function<QCoro::Task<void>()> backOrExit;
        std::function<QCoro::Task<void>()> exit;
        std::function<void(const QString &label)> toPage;
        std::function<void(double width, double height)> viewSize;
        // The desktop side bar's width (the view width minus the content's).
        std::function<void(double width)> sideWidth;
        std::function<void(bool)> setShowLabel;
        // The attach gave up: no navigator in time.
        std::function<void()> attachGaveUp;
    };

    static Shell *instance();
    static Shell *create(QQmlEngine *, QJSEngine *);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setBootstrap(BootstrapViewModel *bootstrap);
    BootstrapViewModel *bootstrap() const { return m_bootstrap; }
    StatusNoticesViewModel *notices() const { return m_notices; }

    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool value);
    QString pageLabel() const { return m_pageLabel; }
    void setPageLabel(const QString &label);
    bool showLabel() const { return m_showLabel; }
    bool animateToPage() const { return m_animateToPage; }
    void setLabelSettings(bool showLabel, bool animateToPage);
    bool attached() const { return m_attached; }
    bool splashShowing() const { return m_splashShowing; }
    QStringList navigationLabels() const { return m_navigationModel->labels(); }
    NavigationLabelsModel *navigationModel() const { return m_navigationModel; }
    void setNavigationLabels(const QStringList &labels);
    int attachAttempts() const { return m_failedAttempts; }

    // The root application's first frame: the attach timer and the update check's delay start.
    Q_INVOKABLE void firstFrame();
    // The navigator exists (the root page is on screen); the attach needs it.
    Q_INVOKABLE void setNavigatorReady(bool ready) { m_navigatorReady = ready; }
    // The application's navigator (dialogs of code without a screen open on it).
    Q_INVOKABLE void setRootNavigator(QQuickItem *navigator) { m_rootNavigator = navigator; }
    QQuickItem *rootNavigator() const { return m_rootNavigator; }
    // The root page's branding: shown for kSplashDuration from the root page's first frame.
    Q_INVOKABLE void startSplash();
    Q_INVOKABLE void backOrExit();
    Q_INVOKABLE void exitApplication();
    Q_INVOKABLE void toPage(const QString &label);
    // The first page of a top-level label: the feature's own page where its module provides one
    // (qrc:/Orvane/<Feature>/<Feature>Page.qml), otherwise the titled placeholder.
    Q_INVOKABLE QString pageSource(const QString &label) const;
    Q_INVOKABLE void toggleShowLabel();
    Q_INVOKABLE void reportViewSize(double width, double height);
    Q_INVOKABLE void reportSideWidth(double width);
    // Reset for tests.
    void resetForTests();

signals:
    void bootstrapChanged();
    void signedInChanged();
    void pageLabelChanged();
    void showLabelChanged();
    void attachedChanged();
    void splashShowingChanged();
    void navigationLabelsChanged();

private:
    explicit Shell(QObject *parent);
    void scheduleAttach();
    void tryAttach();

    Hooks m_hooks;
    QPointer<BootstrapViewModel> m_bootstrap;
    QPointer<QQuickItem> m_rootNavigator;
    StatusNoticesViewModel *m_notices = nullptr;
    bool m_signedIn = false;
    QString m_pageLabel = QStringLiteral("dashboard");
    bool m_showLabel = true;
    bool m_animateToPage = false;
    bool m_navigatorReady = false;
    bool m_attached = false;
    bool m_attaching = false;
    bool m_firstFrameSeen = false;
    int m_failedAttempts = 0;
    TimerHandle m_attachTimer;
    TimerHandle m_splashTimer;
    bool m_splashShowing = true;
    NavigationLabelsModel *m_navigationModel = nullptr;
};
