/*
 * Pure functions that turn a route's kind and animation value into durations, offsets and
 * opacities. Placement functions first shape the linear value with an easing curve, then scale it
 * to pixels or opacity. Nothing is stored, so the same input gives the same placement whether a
 * route is opening or closing.
 */
#include "widgets/route_motion.h"

#include <algorithm>
#include <cmath>

namespace RouteMotion {

namespace {

// A CSS-style cubic Bezier easing from (0,0) to (1,1) with control points (x1,y1) and (x2,y2).
double cubicCurve(double x1, double y1, double x2, double y2, double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    auto bezier = [](double a, double b, double s) {
        return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
    };
    // The curve gives x and y in terms of s, so the s whose x equals t is searched for first.
    // Halving works because x never falls as s grows while x1 and x2 lie within 0 to 1. Sixty
    // halvings exhaust the precision of a double.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (bezier(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bezier(y1, y2, s);
}

double interval(double t, double begin, double end)
{
    return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}

} // namespace

// With both x controls at 0, x is s cubed: t = 0.125 gives s = 0.5 and y = 0.375 + 0.125 = 0.5, so
// half the way is covered in an eighth of the time.
double decelerateCurve(double t) { return cubicCurve(0.0, 0.0, 0.0, 1.0, t); }
double standardCurve(double t) { return cubicCurve(0.4, 0.0, 0.2, 1.0, t); }
double easeCurve(double t) { return cubicCurve(0.25, 0.1, 0.25, 1.0, t); }
// The second y control lies above 1, so the value overshoots 1 before settling; callers must not
// assume a 0 to 1 range.
double easeOutBack(double t) { return cubicCurve(0.175, 0.885, 0.32, 1.275, t); }

int openDuration(Kind kind)
{
    switch (kind) {
    case Kind::slidePage: return kSlideMs;
    case Kind::fadePage: return kFadeMs;
    case Kind::sideSheet: return kSideSheetOpenMs;
    case Kind::bottomSheet: return kBottomSheetOpenMs;
    case Kind::dialog: return kDialogOpenMs;
    case Kind::popup: return kPopupMs;
    case Kind::containerTransform: return kContainerTransformMs;
    }
    return kFadeMs;
}

int closeDuration(Kind kind)
{
    switch (kind) {
    case Kind::sideSheet: return kSideSheetCloseMs;
    case Kind::bottomSheet: return kBottomSheetCloseMs;
    case Kind::dialog: return kDialogCloseMs;
    // The remaining kinds close in the time they took to open.
    default: return openDuration(kind);
    }
}

bool isOpaque(Kind kind)
{
    return kind == Kind::slidePage || kind == Kind::fadePage || kind == Kind::containerTransform;
}

bool isMobileWidth(double width) { return width <= kMobileMaxWidth; }

Kind pageKindFor(bool mobile) { return mobile ? Kind::slidePage : Kind::fadePage; }

PagePlacement slidePage(double primary, double secondary)
{
    // Incoming: slides in from the right along the standard curve and fades in after the first
    // 30 %. Covered by a newer page: slides out to the left and fades out in the first 30 %.
    PagePlacement p;
    p.dx = (1.0 - standardCurve(primary)) * kSharedAxisOffset - standardCurve(secondary) * kSharedAxisOffset;
    const double in = decelerateCurve(interval(primary, 0.3, 1.0));
    // At secondary = 0.15 this is 1 - 0.5 = 0.5, so a fully open page is half faded; from 0.3 on
    // it is invisible.
    const double out = 1.0 - interval(secondary, 0.0, 0.3);
    p.opacity = std::clamp(in * out, 0.0, 1.0);
    return p;
}

PagePlacement fadePage(double primary)
{
    // The page below a new desktop page neither moves nor fades.
    return {0.0, std::clamp(primary, 0.0, 1.0)};
}

double sideSheetWidth(double availableWidth, double contentWidth, double maxWidth)
{
    // The narrowest of the three widths wins, and a negative one becomes 0.
    return std::max(0.0, std::min({contentWidth, maxWidth, availableWidth}));
}

double sideSheetX(double availableWidth, double sheetWidth, double t)
{
    return availableWidth - sheetWidth * decelerateCurve(t);
}

double barrierOpacity(double t) { return kBarrierOpacity * easeCurve(t); }

double bottomSheetY(double availableHeight, double sheetHeight, double t)
{
    return availableHeight - sheetHeight * decelerateCurve(t);
}

} // namespace RouteMotion
