#pragma once

#include <QPointF>

// The kinds of route a navigator holds and the motion of each: how long it takes in each
// direction and where its page sits at a given animation value.
namespace RouteMotion {

enum class Kind {
    // Full pages: mobile shared-axis slide and desktop fade.
    slidePage,
    fadePage,
    // Modal surfaces over the page below.
    sideSheet,
    bottomSheet,
    dialog,
    popup,
    containerTransform,
};

inline constexpr int kSlideMs = 300;
inline constexpr int kFadeMs = 200;
inline constexpr int kSideSheetOpenMs = 300;
inline constexpr int kSideSheetCloseMs = 200;
inline constexpr int kBottomSheetOpenMs = 250;
inline constexpr int kBottomSheetCloseMs = 200;
inline constexpr int kDialogOpenMs = 150;
inline constexpr int kDialogCloseMs = 75;
inline constexpr int kPopupMs = 250;
inline constexpr int kContainerTransformMs = 300;
// How far the shared-axis slide moves a page (logical pixels).
inline constexpr double kSharedAxisOffset = 30.0;
// The modal barrier of sheets: black at 54 %.
inline constexpr double kBarrierOpacity = 0.54;
// Default maximum width of a side sheet.
inline constexpr double kSideSheetMaxWidth = 360.0;
// Layout class boundary: content at most this wide is the mobile layout.
inline constexpr double kMobileMaxWidth = 600.0;

int openDuration(Kind kind);
int closeDuration(Kind kind);
// Pages cover what lies below them once they are fully shown.
bool isOpaque(Kind kind);
// The page route a push at this content width takes (fixed for the page's life).
Kind pageKindFor(bool mobile);
bool isMobileWidth(double width);

// Where a page is and how opaque, given its own animation value `primary` (0 closed, 1 open)
// and the animation value of the route pushed on top of it (`secondary`).
struct PagePlacement
{
    double dx = 0;
    double opacity = 1;
    friend bool operator==(const PagePlacement &, const PagePlacement &) = default;
};
PagePlacement slidePage(double primary, double secondary);
PagePlacement fadePage(double primary);

// The side sheet's left edge: the sheet sits just outside the right edge at t = 0 and touches it
// at t = 1, along the decelerate curve (cubic 0, 0, 0, 1) both ways.
double sideSheetX(double availableWidth, double sheetWidth, double t);
double sideSheetWidth(double availableWidth, double contentWidth, double maxWidth);
// The barrier's opacity (eased in and out with the route).
double barrierOpacity(double t);
// The bottom sheet's top edge for a sheet of height h in a window of height H.
double bottomSheetY(double availableHeight, double sheetHeight, double t);

double decelerateCurve(double t);
double standardCurve(double t);
double easeCurve(double t);
double easeOutBack(double t);

} // namespace RouteMotion
