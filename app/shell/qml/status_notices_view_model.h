#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/scheduler.h"

// The status manager's queue of short notices: first in, first out, one on screen at a time, each
// for three seconds (on the scheduler, so tests run on virtual time), removed early by a swipe or
// its action button. QML draws `current` (StatusManager.qml).
class StatusNoticesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the notices")
    Q_PROPERTY(QVariantList shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY shownChanged)
    // The band's top, from the window's top: the notices sit below the title bar and the app bar.
    Q_PROPERTY(double topOffset READ topOffset CONSTANT)

public:
    static constexpr Millis kDuration{3000};

    struct Notice
    {
        std::string id;
        std::string text;
        std::optional<std::string> actionLabel;
        std::function<void()> action;
    };

    explicit StatusNoticesViewModel(QObject *parent = nullptr);
    ~StatusNoticesViewModel() override;

    // Queues a notice; it shows as soon as nothing else is on screen. Returns its id.
    std::string message(const std::string &text, std::optional<std::string> actionLabel = std::nullopt,
                        std::function<void()> action = {});
    Q_INVOKABLE QString post(const QString &text) { return QString::fromStdString(message(text.toStdString())); }
    // The swipe: removes the notice with that id now (queued or on screen).
    Q_INVOKABLE void cancel(const QString &id);
    // The action button: removes the notice, then runs its action.
    Q_INVOKABLE void triggerAction(const QString &id);

    // Each entry: id, text, actionLabel (empty when none). At most one.
    QVariantList shown() const;
    bool busy() const { return m_busy; }
    double topOffset() const;
    std::size_t queued() const { return m_queue.size(); }
    std::optional<std::string> shownText() const;
    // Nothing shows afterwards and no timer fires.
    void dispose();
    // Empties the queue and the band and cancels the timer; notices can be posted again (tests).
    void clear();

signals:
    void shownChanged();

private:
    // The queue, the band and every timer, without telling the view.
    void dropAll();
    void processQueue();
    void removeMessage(const std::string &id);

    std::deque<Notice> m_queue;
    std::vector<Notice> m_shown;
    std::map<std::string, TimerHandle> m_timers;
    bool m_busy = false;
    bool m_disposed = false;
};
