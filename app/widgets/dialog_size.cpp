/*
 * Computes the common dialog's size limits and a clamped scroll offset.
 */
#include "widgets/dialog_size.h"

#include <algorithm>

DialogContentSize dialogContentSize(QSizeF view, QSizeF window)
{
    const double width = view.width() <= 1 ? window.width() : view.width();
    const double height = view.height() <= 1 ? window.height() : view.height();
    DialogContentSize size;
    size.width = std::min(std::max(width - 40, 100.0), 300.0);
    // The minimum is applied last and wins: a view 100 high gives 60, raised to 120.
    size.maxHeight = std::max(std::clamp(height - 40, 0.0, 500.0), 120.0);
    return size;
}

double revealScrollOffset(double rowTop, double contentHeight, double viewHeight)
{
    return std::clamp(rowTop, 0.0, std::max(contentHeight - viewHeight, 0.0));
}
