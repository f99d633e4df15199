#pragma once

#include <QSizeF>

// The size rule of the common dialog: the content fits the view with 20 pixels to spare on each
// side, is at most 300 wide, and scrolls beyond a height of 500 (but may always take 120).
struct DialogContentSize
{
    double width = 0;
    double maxHeight = 0;
    friend bool operator==(const DialogContentSize &, const DialogContentSize &) = default;
};

// `view` is the measured view size; a dimension of at most 1 counts as not measured yet and is
// taken from `window` instead.
DialogContentSize dialogContentSize(QSizeF view, QSizeF window);

// The scroll position that brings a row of a dialog's scrolling content to the top of the view,
// as far as the content allows (a row near the end stops at the last full page). `rowTop` is in
// content coordinates.
double revealScrollOffset(double rowTop, double contentHeight, double viewHeight);
