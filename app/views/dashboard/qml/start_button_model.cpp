/*
 * Drives the start button from a StartButtonState that is created in componentComplete, once QML
 * has assigned simpleStyle. Until then the flags read false, the run time reads as zero and
 * presses do nothing.
 */
#include "start_button_model.h"

#include "views/dashboard/start_button_state.h"

StartButtonModel::StartButtonModel(QObject *parent) : QObject(parent), m_changed(this, [this] { emit changed(); }) {}

StartButtonModel::~StartButtonModel() = default;

void StartButtonModel::componentComplete()
{
    m_state = std::make_unique<StartButtonState>(ScreenServices::of(this), m_simpleStyle);
    m_state->onChanged = [this] { m_changed.request(); };
    // Bindings may already have read the values used while there was no state, so they are told to
    // read again.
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
    // The text has a zero form of its own, so the label is not blank before the state exists.
    return QString::fromStdString(m_state ? m_state->runTimeText() : std::string(StartButtonState::kZeroRunTime));
}

void StartButtonModel::press()
{
    if (m_state)
        m_state->press();
}
