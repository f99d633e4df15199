#pragma once

#include "theme/color_math.h"

// Hue and chroma of CAM16 with CIE L* as tone: the space the tonal palettes are built in.
struct Hct
{
    double hue = 0;
    double chroma = 0;
    double tone = 0;
    ColorMath::Argb argb = 0xFF000000;

    static Hct fromArgb(ColorMath::Argb argb);
    // The sRGB colour of that hue and tone; when the chroma cannot be reached inside sRGB, the
    // colour of the largest chroma that can (same hue and tone).
    static Hct from(double hue, double chroma, double tone);
    static ColorMath::Argb solve(double hue, double chroma, double tone);
};
