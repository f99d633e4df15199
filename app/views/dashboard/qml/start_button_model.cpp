#include "start_button_model.h"

#include "views/dashboard/start_button_state.h"

StartButtonModel::StartButtonModel(QObject *parent) : QObject(parent) {}

StartButtonModel::~StartButtonModel() = default;

void StartButtonModel::componentComplete()
{
    m_state = std::make_unique<StartButtonState>(DashboardServices::current(), m_simpleStyle);
    m_state->onChanged = [this] { queueChanged(); };
    emit changed();
}

void StartButtonModel::setSimpleStyle(bool simple)
{
    if (m_state || simple == m_simpleStyle)
        return; // fixed once the component exists
    m_simpleStyle = simple;
    emit changed();
}

bool StartButtonModel::isStart() const
{
    return m_state && m_state->isStart();
}

bool StartButtonModel::active() const
{
    return m_state && m_state->active();
}

bool StartButtonModel::connecting() const
{
    return m_state && m_state->connecting();
}

bool StartButtonModel::shown() const
{
    return m_state && m_state->visible();
}

QString StartButtonModel::runTimeText() const
{
    return QString::fromStdString(m_state ? m_state->runTimeText() : std::string(StartButtonState::kZeroRunTime));
}

void StartButtonModel::press()
{
    if (m_state)
        m_state->press();
}

void StartButtonModel::queueChanged()
{
    // Providers may report a change while QML reads a property; tell QML on the next turn, once.
    if (m_changeQueued)
        return;
    m_changeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changeQueued = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
