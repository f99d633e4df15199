/*
 * Derives theme colours through cached(), which runs the given function only when its key is
 * absent. Each colour needs its own key, or it would get another's value.
 */
#include "theme/common_theme.h"

#include "theme/color_extension.h"

template <typename F>
ColorMath::Argb CommonTheme::cached(const std::string &key, F &&compute)
{
    const auto it = m_cache.find(key);
    if (it != m_cache.end())
        return it->second;
    // Counts misses only, so repeated requests leave it unchanged.
    ++m_computed;
    return m_cache.emplace(key, compute()).first->second;
}

ColorMath::Argb CommonTheme::darken2SecondaryContainer()
{
    return cached("darken2SecondaryContainer", [this] {
        return ColorExtension::blendDarken(m_scheme.secondaryContainer, m_scheme.brightness, 0.2);
    });
}

ColorMath::Argb CommonTheme::darken3PrimaryContainer()
{
    return cached("darken3PrimaryContainer", [this] {
        return ColorExtension::blendDarken(m_scheme.primaryContainer, m_scheme.brightness, 0.3);
    });
}
