#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "models/window_props.h"

// Where the main window goes at start-up from its saved setting: centred when no position was
// saved (both 0), at the saved position when its top-left or far corner lies on a display, left
// where the host put it otherwise (a display was removed).
namespace WindowPlacement {

inline constexpr QSizeF kMinimumSize{380, 400};

struct Decision
{
    enum class Kind { Center, Move, Keep } kind = Kind::Keep;
    QPointF position;
};

// `displays`: each display's visible position with its full size.
Decision decide(const WindowProps &props, const std::vector<QRectF> &displays);

} // namespace WindowPlacement
