/*
 * Shows the line card's state to QML by forwarding reads, start and taps to a LineSelectCardLogic;
 * the constructor already installs one without services, so m_state is never null.
 */
#include "line_select_card_view_model.h"

#include "views/dashboard/line_select_card_logic.h"

LineSelectCardViewModel::LineSelectCardViewModel(QObject *parent)
    : QObject(parent), m_changed(this, [this] { emit changed(); }), m_state(std::make_unique<LineSelectCardLogic>(ScreenServices{}))
{
}

void LineSelectCardViewModel::classBegin()
{
    m_state = std::make_unique<LineSelectCardLogic>(ScreenServices::of(this));
    // The constructor's logic has just been replaced, so the callback must be set on the new one.
    m_state->onChanged = [this] { m_changed.request(); };
}

LineSelectCardViewModel::~LineSelectCardViewModel() = default;

QString LineSelectCardViewModel::text() const
{
    return QString::fromStdString(m_state->text());
}

bool LineSelectCardViewModel::loading() const
{
    return m_state->loading();
}

void LineSelectCardViewModel::start()
{
    m_state->start();
}

void LineSelectCardViewModel::tap()
{
    m_state->tap();
}
