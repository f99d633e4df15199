#pragma once

#include <map>
#include <string>
#include <utility>

#include "theme/color_scheme.h"

// Derived colours of one theme build, each computed on first use and then served from a cache
// keyed by name. A theme change makes a new instance, so the cache never goes stale.
class CommonTheme
{
public:
    CommonTheme(ColorScheme scheme, double textScaleFactor) : m_scheme(std::move(scheme)), m_textScaleFactor(textScaleFactor) {}

    double textScaleFactor() const { return m_textScaleFactor; }
    const ColorScheme &scheme() const { return m_scheme; }

    ColorMath::Argb darken2SecondaryContainer();
    ColorMath::Argb darken3PrimaryContainer();
    std::size_t computedCount() const { return m_computed; }

private:
    template <typename F>
    ColorMath::Argb cached(const std::string &key, F &&compute);

    ColorScheme m_scheme;
    double m_textScaleFactor;
    std::map<std::string, ColorMath::Argb> m_cache;
    std::size_t m_computed = 0;
};
