/*
 * Translates between the mode names QML uses and the Mode enum, and passes choices on to an
 * OutboundModeState. The constructor creates that state without services and classBegin replaces
 * it with one on the engine's services, so the getters can use m_state without a null test.
 */
#include "outbound_mode_model.h"

#include "enum/enum_traits.h"
#include "views/dashboard/outbound_mode_state.h"

namespace {
std::optional<Mode> modeOf(const QString &name)
{
    // The match is exact; a name that fits no mode gives nullopt, which the callers turn into an
    // empty string or no action.
    for (const Mode mode : enumValues<Mode>())
        if (name.toStdString() == enumName(mode))
            return mode;
    return std::nullopt;
}
} // namespace

OutboundModeModel::OutboundModeModel(QObject *parent)
    : QObject(parent), m_state(std::make_unique<OutboundModeState>(ScreenServices{}))
{
}

void OutboundModeModel::classBegin()
{
    m_state = std::make_unique<OutboundModeState>(ScreenServices::of(this));
    m_state->onChanged = [this] { emit changed(); };
}

OutboundModeModel::~OutboundModeModel() = default;

QString OutboundModeModel::mode() const
{
    return QString::fromStdString(std::string(enumName(m_state->mode())));
}

QStringList OutboundModeModel::modes() const
{
    QStringList list;
    for (const Mode mode : enumValues<Mode>())
        list << QString::fromStdString(std::string(enumName(mode)));
    return list;
}

QString OutboundModeModel::descriptionKey(const QString &mode) const
{
    const auto value = modeOf(mode);
    return value ? QString::fromStdString(OutboundModeState::descriptionKey(*value)) : QString();
}

QString OutboundModeModel::icon(const QString &mode) const
{
    const auto value = modeOf(mode);
    return value ? QString::fromStdString(OutboundModeState::icon(*value)) : QString();
}

void OutboundModeModel::choose(const QString &mode)
{
    if (const auto value = modeOf(mode))
        m_state->choose(*value);
}

void OutboundModeModel::sheetClosed(const QString &openedWith, const QVariant &picked)
{
    const auto opened = modeOf(openedWith);
    if (!opened)
        return;
    // QML's undefined arrives as an invalid variant and null as a null one; both mean nothing was
    // picked. Opened with "rule" and closed with null, the state gets rule and nullopt.
    const auto chosen = picked.isValid() && !picked.isNull() ? modeOf(picked.toString()) : std::nullopt;
    m_state->sheetClosed(*opened, chosen);
}
