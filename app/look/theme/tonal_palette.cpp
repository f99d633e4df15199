/*
 * Solves a tone once per palette, then answers from a map keyed by tone.
 */
#include "theme/tonal_palette.h"

ColorMath::Argb TonalPalette::tone(double tone) const
{
    const auto it = m_cache.find(tone);
    if (it != m_cache.end())
        return it->second;
    const ColorMath::Argb argb = Hct::solve(m_hue, m_chroma, tone);
    m_cache.emplace(tone, argb);
    return argb;
}
