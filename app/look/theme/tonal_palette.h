#pragma once

#include <map>

#include "theme/hct.h"

// All tones of one hue and chroma; colours are computed on first use and kept.
class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    ColorMath::Argb tone(double tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
    mutable std::map<double, ColorMath::Argb> m_cache;
};
