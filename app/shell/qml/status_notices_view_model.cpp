/*
 * Holds notices in a waiting queue and moves them one by one to the list that QML reads through
 * shown(). message() adds at the back; processQueue() takes the front while m_busy is clear, sets
 * that flag and starts the notice's timer. The timer, cancel() and triggerAction() all end a shown
 * notice through removeMessage(), which clears the flag and calls processQueue() again. After
 * dispose(), message() queues nothing and returns an empty id.
 */
#include "status_notices_view_model.h"

#include <QPointer>

#include "common/common_print.h"
#include "common/screen_metrics.h"
#include "common/utils.h"

StatusNoticesViewModel::StatusNoticesViewModel(QObject *parent) : QObject(parent) {}

double StatusNoticesViewModel::topOffset() const
{
    return kOverlayTopOffset;
}

StatusNoticesViewModel::~StatusNoticesViewModel()
{
    dispose();
}

std::string StatusNoticesViewModel::message(const std::string &text, std::optional<std::string> actionLabel,
                                            std::function<void()> action)
{
    if (m_disposed)
        return {};
    Notice notice{Utils::uuidV4(), text, std::move(actionLabel), std::move(action)};
    // Copied first, because the move into the queue takes the string out of notice.
    const std::string id = notice.id;
    m_queue.push_back(std::move(notice));
    commonPrint().log("message: " + text);
    processQueue();
    return id;
}

void StatusNoticesViewModel::processQueue()
{
    if (m_busy || m_queue.empty() || m_disposed)
        return;
    m_busy = true;
    Notice next = std::move(m_queue.front());
    m_queue.pop_front();
    const std::string id = next.id;
    m_shown.push_back(std::move(next));
    // The pointer turns null when the view model is destroyed, so a late callback does nothing.
    QPointer<StatusNoticesViewModel> self(this);
    m_timers[id] = scheduler().singleShot(kDuration, [self, id] {
        if (self)
            self->removeMessage(id);
    });
    emit shownChanged();
}

void StatusNoticesViewModel::removeMessage(const std::string &id)
{
    auto timer = m_timers.find(id);
    if (timer != m_timers.end()) {
        timer->second.cancel();
        m_timers.erase(timer);
    }
    std::erase_if(m_shown, [&](const Notice &n) { return n.id == id; });
    // Must come before processQueue(), which returns at once while the flag is set.
    m_busy = false;
    emit shownChanged();
    processQueue();
}

void StatusNoticesViewModel::cancel(const QString &qid)
{
    const std::string id = qid.toStdString();
    std::erase_if(m_queue, [&](const Notice &n) { return n.id == id; });
    // Only a notice on screen has a timer. For one still waiting, removeMessage() would clear
    // m_busy and bring up the next notice beside the current one.
    if (m_timers.count(id))
        removeMessage(id);
}

void StatusNoticesViewModel::triggerAction(const QString &qid)
{
    const std::string id = qid.toStdString();
    // Copied out because cancel() erases the notice that holds it. An id that is still queued is
    // dropped without running its action, since only m_shown is searched.
    std::function<void()> action;
    for (const auto &n : m_shown)
        if (n.id == id)
            action = n.action;
    cancel(qid);
    if (action)
        action();
}

QVariantList StatusNoticesViewModel::shown() const
{
    QVariantList list;
    for (const auto &n : m_shown)
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(n.id)},
                                {QStringLiteral("text"), QString::fromStdString(n.text)},
                                {QStringLiteral("actionLabel"), QString::fromStdString(n.actionLabel.value_or(""))}});
    return list;
}

std::optional<std::string> StatusNoticesViewModel::shownText() const
{
    if (m_shown.empty())
        return std::nullopt;
    return m_shown.back().text;
}

void StatusNoticesViewModel::dropAll()
{
    for (auto &[id, timer] : m_timers)
        timer.cancel();
    m_timers.clear();
    m_queue.clear();
    m_shown.clear();
    m_busy = false;
}

void StatusNoticesViewModel::clear()
{
    dropAll();
    emit shownChanged();
}

void StatusNoticesViewModel::dispose()
{
    dropAll();
    m_disposed = true;
}
