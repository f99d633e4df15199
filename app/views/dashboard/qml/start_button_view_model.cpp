/*
 * Offers the start button's state to QML and hands presses to a StartButtonLogic. The logic takes
 * simpleStyle as a constructor argument, so it is built in componentComplete, after QML's initial
 * assignments, and not in classBegin.
 */
#include "start_button_view_model.h"

#include "views/dashboard/start_button_logic.h"

StartButtonViewModel::StartButtonViewModel(QObject *parent) : QObject(parent), m_changed(this, [this] { emit changed(); }) {}

StartButtonViewModel::~StartButtonViewModel() = default;

void StartButtonViewModel::componentComplete()
{
    m_state = std::make_unique<StartButtonLogic>(ScreenServices::of(this), m_simpleStyle);
    m_state->onChanged = [this] { m_changed.request(); };
    // Emitted directly because the new logic has reported nothing yet, while bindings may still
    // show the values from before it existed.
    emit changed();
}

void StartButtonViewModel::setSimpleStyle(bool simple)
{
    if (m_state || simple == m_simpleStyle)
        return; // fixed once the component exists
    m_simpleStyle = simple;
    emit changed();
}

bool StartButtonViewModel::isStart() const
{
    // Also false while there is no logic; the other flags follow the same pattern.
    return m_state && m_state->isStart();
}

bool StartButtonViewModel::active() const
{
    return m_state && m_state->active();
}

bool StartButtonViewModel::connecting() const
{
    return m_state && m_state->connecting();
}

bool StartButtonViewModel::shown() const
{
    return m_state && m_state->visible();
}

QString StartButtonViewModel::runTimeText() const
{
    return QString::fromStdString(m_state ? m_state->runTimeText() : std::string(StartButtonLogic::kZeroRunTime));
}

void StartButtonViewModel::press()
{
    if (m_state)
        m_state->press();
}
