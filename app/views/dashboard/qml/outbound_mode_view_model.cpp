/*
 * Lets QML handle outbound modes as plain names while an OutboundModeLogic works with the enum.
 * Names coming in are looked up and dropped if unknown; names going out come from the same enum
 * table, so they can be passed back unchanged. The logic exists from construction on, first
 * without services and then on the engine's.
 */
#include "outbound_mode_view_model.h"

#include "enum/enum_traits.h"
#include "views/dashboard/outbound_mode_logic.h"

namespace {
std::optional<Mode> modeOf(const QString &name)
{
    for (const Mode mode : enumValues<Mode>())
        if (name.toStdString() == enumName(mode))
            return mode;
    return std::nullopt;
}
} // namespace

OutboundModeViewModel::OutboundModeViewModel(QObject *parent)
    : QObject(parent), m_state(std::make_unique<OutboundModeLogic>(ScreenServices{}))
{
}

void OutboundModeViewModel::classBegin()
{
    m_state = std::make_unique<OutboundModeLogic>(ScreenServices::of(this));
    // Set on the new logic, as the one it replaced took no callback.
    m_state->onChanged = [this] { emit changed(); };
}

// Defined here because deleting m_state needs the complete OutboundModeLogic, which the class
// declaration only names.
OutboundModeViewModel::~OutboundModeViewModel() = default;

QString OutboundModeViewModel::mode() const
{
    return QString::fromStdString(std::string(enumName(m_state->mode())));
}

QStringList OutboundModeViewModel::modes() const
{
    QStringList list;
    for (const Mode mode : enumValues<Mode>())
        list << QString::fromStdString(std::string(enumName(mode)));
    return list;
}

QString OutboundModeViewModel::descriptionKey(const QString &mode) const
{
    const auto value = modeOf(mode);
    return value ? QString::fromStdString(OutboundModeLogic::descriptionKey(*value)) : QString();
}

QString OutboundModeViewModel::icon(const QString &mode) const
{
    const auto value = modeOf(mode);
    return value ? QString::fromStdString(OutboundModeLogic::icon(*value)) : QString();
}

void OutboundModeViewModel::choose(const QString &mode)
{
    if (const auto value = modeOf(mode))
        m_state->choose(*value);
}

void OutboundModeViewModel::sheetClosed(const QString &openedWith, const QVariant &picked)
{
    const auto opened = modeOf(openedWith);
    if (!opened)
        return;
    // A pick with an unknown name counts as no pick. Opened with "rule" and closed with "global",
    // the logic gets both modes; closed with null, it gets rule and nullopt.
    const auto chosen = picked.isValid() && !picked.isNull() ? modeOf(picked.toString()) : std::nullopt;
    m_state->sheetClosed(*opened, chosen);
}
