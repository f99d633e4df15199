#pragma once

#include "theme/color_math.h"

// CAM16 colour appearance under fixed viewing conditions: the hue and chroma of the HCT space.
struct ViewingConditions
{
    double n = 0, aw = 0, nbb = 0, ncb = 0, c = 0, nc = 0, fl = 0, flRoot = 0, z = 0;
    ColorMath::Vec3 rgbD{};

    // sRGB white point, a mid-grey background (L* 50), average surround, adapting luminance
    // of a typical 200 lux office over that background.
    static const ViewingConditions &standard();
};

struct Cam16
{
    double hue = 0;    // degrees, 0..360
    double chroma = 0;
    double j = 0;      // lightness

    static Cam16 fromArgb(ColorMath::Argb argb, const ViewingConditions &vc = ViewingConditions::standard());
    // Linear RGB (0..100) of the colour with this hue, chroma and lightness; may be out of gamut.
    static ColorMath::Vec3 linrgbFromJch(double j, double chroma, double hueDegrees,
                                         const ViewingConditions &vc = ViewingConditions::standard());
};
