/*
 * Forwards QML's reads and calls to a line-card state object and reports its changes as changed().
 */
#include "line_select_card_model.h"

#include "views/dashboard/line_select_card_state.h"

LineSelectCardModel::LineSelectCardModel(QObject *parent)
    : QObject(parent), m_changed(this, [this] { emit changed(); }), m_state(std::make_unique<LineSelectCardState>(ScreenServices{}))
{
}

void LineSelectCardModel::classBegin()
{
    m_state = std::make_unique<LineSelectCardState>(ScreenServices::of(this));
    // Changes go through m_changed, whose callback from the constructor emits the signal, instead
    // of being emitted directly.
    m_state->onChanged = [this] { m_changed.request(); };
}

// Defaulted here, where LineSelectCardState is a complete type.
LineSelectCardModel::~LineSelectCardModel() = default;

QString LineSelectCardModel::text() const
{
    return QString::fromStdString(m_state->text());
}

bool LineSelectCardModel::loading() const
{
    return m_state->loading();
}

void LineSelectCardModel::start()
{
    m_state->start();
}

void LineSelectCardModel::tap()
{
    m_state->tap();
}
