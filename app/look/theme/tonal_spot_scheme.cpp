/*
 * Turns a seed colour, a brightness and a contrast level into a full set of colour roles. A static
 * table gives each role a palette, its light and dark tones and, where needed, the contrast it
 * owes a background. A resolver walks that table recursively, settling a background's tone before
 * the tone that sits on it, and then asks the role's palette for the colour. Paired roles are
 * settled in one step so that they keep their distance. The helpers before the table work on
 * tones, from 0 for black to 100 for white.
 */
#include "theme/tonal_spot_scheme.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "theme/tonal_palette.h"

using namespace ColorMath;

namespace {

// ---- contrast between tones (WCAG ratio on relative luminance) ----

double ratioOfYs(double y1, double y2)
{
    // Sorting first makes the argument order irrelevant. Luminance runs from 0 to 100 here, so
    // white on black gives 105 / 5 = 21, the highest ratio.
    const double lighter = std::max(y1, y2), darker = std::min(y1, y2);
    return (lighter + 5.0) / (darker + 5.0);
}

double ratioOfTones(double t1, double t2)
{
    return ratioOfYs(yFromLstar(std::clamp(t1, 0.0, 100.0)), yFromLstar(std::clamp(t2, 0.0, 100.0)));
}

// The lightest / darkest tone reaching the ratio against `tone`; -1 when none does. The 0.4
// margins absorb the rounding of tones to 8-bit colours.
double lighterTone(double tone, double ratio)
{
    if (tone < 0 || tone > 100)
        return -1;
    const double darkY = yFromLstar(tone);
    // Solves ratio = (lightY + 5) / (darkY + 5) for the lighter side. For tone 0 and ratio 21 this
    // gives 100, which the margin then pushes to 100.4, so the answer is -1 although pure white
    // would just reach the ratio; lighterOrWhite turns that into 100.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1;
    const double result = lstarFromY(lightY) + 0.4;
    return (result < 0 || result > 100) ? -1 : result;
}

double darkerTone(double tone, double ratio)
{
    if (tone < 0 || tone > 100)
        return -1;
    const double lightY = yFromLstar(tone);
    // The same equation solved for the darker side: tone 50 has luminance 18.4, so ratio 4.5 needs
    // about 0.2, which is tone 1.8, or 1.4 after the margin.
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1;
    const double result = lstarFromY(darkY) - 0.4;
    return (result < 0 || result > 100) ? -1 : result;
}

double lighterOrWhite(double tone, double ratio)
{
    const double t = lighterTone(tone, ratio);
    return t < 0 ? 100.0 : t;
}

double darkerOrBlack(double tone, double ratio)
{
    const double t = darkerTone(tone, ratio);
    return t < 0 ? 0.0 : t;
}

// Rounding comes first, so 59.4 still asks for a light foreground while 59.5 asks for a dark one.
bool prefersLightForeground(double tone) { return std::round(tone) < 60.0; }

// The tone of a foreground on `background` that reaches the ratio, on the side the background
// prefers when both sides can.
double foregroundTone(double background, double ratio)
{
    const double light = lighterOrWhite(background, ratio);
    const double dark = darkerOrBlack(background, ratio);
    const double lightRatio = ratioOfTones(light, background);
    const double darkRatio = ratioOfTones(dark, background);
    // The preferred side wins if it reaches the ratio or at least matches the other side.
    // Background 50 with ratio 7 can't be met: white reaches 4.48 and black 4.68, a gap too wide
    // for nearlyEqual, so black is returned despite the preference for light.
    if (prefersLightForeground(background)) {
        const bool nearlyEqual = std::abs(lightRatio - darkRatio) < 0.1 && lightRatio < ratio && darkRatio < ratio;
        return (lightRatio >= ratio || lightRatio >= darkRatio || nearlyEqual) ? light : dark;
    }
    return (darkRatio >= ratio || darkRatio >= lightRatio) ? dark : light;
}

// Four values at contrast levels -1, 0, 0.5 and 1, linear in between and held flat outside. It
// carries ratios as well as surface tones. With 3, 4.5, 7, 7 a level of 0.25 lies halfway between
// 4.5 and 7 and yields 5.75.
struct ContrastCurve
{
    double low = 1, normal = 1, medium = 1, high = 1;
    double at(double level) const
    {
        const auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
        if (level <= -1.0)
            return low;
        if (level < 0.0)
            return mix(low, normal, level + 1.0);
        if (level < 0.5)
            return mix(normal, medium, level / 0.5);
        if (level < 1.0)
            return mix(medium, high, (level - 0.5) / 0.5);
        return high;
    }
};

// ---- the roles ----

enum Id {
// The enumerators double as indexes into the spec table and the tone cache. highestSurface comes
// after idCount, so it must be resolved to a real role before it indexes either.
#define ORVANE_ROLE_ID(name) name,
    ORVANE_COLOR_ROLES(ORVANE_ROLE_ID)
#undef ORVANE_ROLE_ID
    idCount,
    highestSurface // stands for surfaceBright (dark) or surfaceDim (light)
};

// The order must match the palettes in Resolver's constructor, because the value is cast to an
// index.
enum class PaletteKind { primary, secondary, tertiary, neutral, neutralVariant, error };
// Says where a pair's first role lies: nearer to or farther from the background, or lighter or
// darker than its partner whatever the brightness.
enum class Polarity { nearer, farther, lighter, darker };

// Two roles whose tones must differ by at least delta. With stayTogether, both move when the
// farther one has to leave the 50-59 band.
struct Pair
{
    Id a, b;
    double delta;
    Polarity polarity;
    bool stayTogether;
};

// A background needs a curve beside it, since the resolver reads the curve unchecked once a
// background is set. Without a background the base tone is final.
struct Spec
{
    PaletteKind palette = PaletteKind::neutral;
    double lightTone = 0, darkTone = 0;
    bool isBackground = false;
    std::optional<Id> background;
    std::optional<Id> secondBackground;
    std::optional<ContrastCurve> curve;
    std::optional<Pair> pair;
    // Surfaces whose tone itself follows the contrast level.
    std::optional<ContrastCurve> lightToneCurve, darkToneCurve;
};

// Minimum ratios per contrast level. A 1 is met by every tone, so containers owe their surface
// nothing up to the normal level.
constexpr ContrastCurve kAccent{3, 4.5, 7, 7};
constexpr ContrastCurve kOnAccent{4.5, 7, 11, 21};
constexpr ContrastCurve kContainer{1, 1, 3, 4.5};
constexpr ContrastCurve kOnContainer{3, 4.5, 7, 11};
constexpr ContrastCurve kText{4.5, 7, 11, 21};

Spec tones(PaletteKind p, double light, double dark, bool isBackground = false)
{
    Spec s;
    s.palette = p;
    s.lightTone = light;
    s.darkTone = dark;
    s.isBackground = isBackground;
    return s;
}
Spec against(Spec s, Id background, ContrastCurve curve, std::optional<Id> second = std::nullopt)
{
    s.background = background;
    s.curve = curve;
    s.secondBackground = second;
    return s;
}
// Takes effect only on a spec that also went through against(). Both members must name the same a,
// b, polarity and background, because whichever is asked for first settles both.
Spec paired(Spec s, Id a, Id b, Polarity polarity, bool stayTogether)
{
    s.pair = Pair{a, b, 10, polarity, stayTogether};
    return s;
}
Spec accent(PaletteKind p, Id container, Id self)
{
    return paired(against(tones(p, 40, 80, true), highestSurface, kAccent), container, self, Polarity::nearer, false);
}
Spec onAccent(PaletteKind p, Id bg) { return against(tones(p, 100, 20), bg, kOnAccent); }
Spec container(PaletteKind p, Id self, Id accentId)
{
    return paired(against(tones(p, 90, 30, true), highestSurface, kContainer), self, accentId, Polarity::nearer, false);
}
Spec onContainer(PaletteKind p, Id bg) { return against(tones(p, 30, 90), bg, kOnContainer); }
// Uses one tone for both brightnesses. Polarity::lighter keeps the fixed role above its dim
// partner in light and dark alike, 90 against 80.
Spec fixed(PaletteKind p, double tone, Id fixedId, Id dimId)
{
    return paired(against(tones(p, tone, tone, true), highestSurface, kContainer), fixedId, dimId, Polarity::lighter, true);
}
Spec onFixed(PaletteKind p, double tone, Id dimId, Id fixedId, ContrastCurve curve)
{
    return against(tones(p, tone, tone), dimId, curve, fixedId);
}
Spec surfaceTone(double light, double dark) { return tones(PaletteKind::neutral, light, dark, true); }

const std::array<Spec, idCount> &specs()
{
    // Built once, on the first call. Entries refer to each other by Id, so their order is free,
    // but a role left out would stay neutral at tone 0, which is black.
    static const std::array<Spec, idCount> table = [] {
        using P = PaletteKind;
        std::array<Spec, idCount> t{};
        // Each key colour's roles follow the same rules on its own palette.
        const auto accentRoles = [&t](P p, Id accentId, Id onAccentId, Id containerId, Id onContainerId) {
            t[accentId] = accent(p, containerId, accentId);
            t[onAccentId] = onAccent(p, accentId);
            t[containerId] = container(p, containerId, accentId);
            t[onContainerId] = onContainer(p, containerId);
        };
        const auto fixedRoles = [&t](P p, Id fixedId, Id dimId, Id onFixedId, Id onFixedVariantId) {
            t[fixedId] = fixed(p, 90, fixedId, dimId);
            t[dimId] = fixed(p, 80, fixedId, dimId);
            t[onFixedId] = onFixed(p, 10, dimId, fixedId, kText);
            t[onFixedVariantId] = onFixed(p, 30, dimId, fixedId, kOnContainer);
        };
        accentRoles(P::primary, primary, onPrimary, primaryContainer, onPrimaryContainer);
        fixedRoles(P::primary, primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant);
        accentRoles(P::secondary, secondary, onSecondary, secondaryContainer, onSecondaryContainer);
        fixedRoles(P::secondary, secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant);
        accentRoles(P::tertiary, tertiary, onTertiary, tertiaryContainer, onTertiaryContainer);
        fixedRoles(P::tertiary, tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant);
        accentRoles(P::error, error, onError, errorContainer, onErrorContainer);

        t[surface] = surfaceTone(98, 6);
        t[surfaceDim] = surfaceTone(87, 6);
        // Curves must be set after the assignment above, which replaces the whole entry. They take
        // precedence over the plain tone: at level 0.25 the light tone is 83.5, not 87.
        t[surfaceDim].lightToneCurve = ContrastCurve{87, 87, 80, 75};
        t[surfaceBright] = surfaceTone(98, 24);
        t[surfaceBright].darkToneCurve = ContrastCurve{24, 24, 29, 34};
        t[surfaceContainerLowest] = surfaceTone(100, 4);
        t[surfaceContainerLowest].darkToneCurve = ContrastCurve{4, 4, 2, 0};
        t[surfaceContainerLow] = surfaceTone(96, 10);
        t[surfaceContainerLow].lightToneCurve = ContrastCurve{96, 96, 96, 95};
        t[surfaceContainerLow].darkToneCurve = ContrastCurve{10, 10, 11, 12};
        t[surfaceContainer] = surfaceTone(94, 12);
        t[surfaceContainer].lightToneCurve = ContrastCurve{94, 94, 92, 90};
        t[surfaceContainer].darkToneCurve = ContrastCurve{12, 12, 16, 20};
        t[surfaceContainerHigh] = surfaceTone(92, 17);
        t[surfaceContainerHigh].lightToneCurve = ContrastCurve{92, 92, 88, 85};
        t[surfaceContainerHigh].darkToneCurve = ContrastCurve{17, 17, 21, 25};
        t[surfaceContainerHighest] = surfaceTone(90, 22);
        t[surfaceContainerHighest].lightToneCurve = ContrastCurve{90, 90, 84, 80};
        t[surfaceContainerHighest].darkToneCurve = ContrastCurve{22, 22, 26, 30};
        t[onSurface] = against(tones(P::neutral, 10, 90), highestSurface, kText);
        t[surfaceVariant] = tones(P::neutralVariant, 90, 30, true);
        t[onSurfaceVariant] = against(tones(P::neutralVariant, 30, 80), highestSurface, kOnContainer);
        t[outline] = against(tones(P::neutralVariant, 50, 60), highestSurface, ContrastCurve{1.5, 3, 4.5, 7});
        t[outlineVariant] = against(tones(P::neutralVariant, 80, 30), highestSurface, ContrastCurve{1, 1, 3, 4.5});
        t[shadow] = tones(P::neutral, 0, 0);
        t[scrim] = tones(P::neutral, 0, 0);
        // Light and dark tones are swapped against the normal surfaces, so the two roles below
        // measure their contrast against this one.
        t[inverseSurface] = tones(P::neutral, 20, 90);
        t[onInverseSurface] = against(tones(P::neutral, 95, 20), inverseSurface, kText);
        t[inversePrimary] = against(tones(P::primary, 80, 40), inverseSurface, kAccent);
        t[surfaceTint] = tones(P::primary, 40, 80, true);
        return t;
    }();
    return table;
}

// Holds the tones for one seed, brightness and contrast. Cached tones stay valid because none of
// these change after construction.
class Resolver
{
public:
    Resolver(Argb seed, bool dark, double contrast) : m_dark(dark), m_contrast(contrast)
    {
        const Hct source = Hct::fromArgb(seed);
        // Only the seed's hue counts; the chromas are fixed, so a dull seed gets the same strength
        // as a vivid one. The tertiary hue is turned by 60 degrees, 330 becoming 30, and the error
        // palette ignores the seed.
        m_palettes = {TonalPalette(source.hue, 36.0),
                      TonalPalette(source.hue, 16.0),
                      TonalPalette(sanitizeDegrees(source.hue + 60.0), 24.0),
                      TonalPalette(source.hue, 6.0),
                      TonalPalette(source.hue, 8.0),
                      TonalPalette(25.0, 84.0)};
    }

    Argb argb(Id id) { return palette(specs()[id].palette).tone(tone(id)); }

private:
    const TonalPalette &palette(PaletteKind kind) const { return m_palettes[std::size_t(kind)]; }

    Id resolve(Id id) const
    {
        // Picks the hardest of the surface and container tones to stand out from: the lightest in
        // dark mode, the darkest in light mode. A foreground on the opposite side that passes here
        // passes on the others too.
        if (id == highestSurface)
            return m_dark ? surfaceBright : surfaceDim;
        return id;
    }

    // The role's own tone before any contrast adjustment.
    double baseTone(Id id) const
    {
        const Spec &s = specs()[id];
        if (m_dark && s.darkToneCurve)
            return s.darkToneCurve->at(m_contrast);
        if (!m_dark && s.lightToneCurve)
            return s.lightToneCurve->at(m_contrast);
        return m_dark ? s.darkTone : s.lightTone;
    }

    double tone(Id requested)
    {
        // Resolving must come first, as the cache has no slot for highestSurface.
        const Id id = resolve(requested);
        if (m_tones[id])
            return *m_tones[id];
        const double value = computeTone(id);
        m_tones[id] = value;
        return value;
    }

    double computeTone(Id id)
    {
        const Spec &s = specs()[id];
        const bool reduced = m_contrast < 0;
        if (s.pair && s.background) {
            const Pair &pair = *s.pair;
            const double bg = tone(*s.background);
            const bool aNearer = pair.polarity == Polarity::nearer || (pair.polarity == Polarity::lighter && !m_dark) ||
                                 (pair.polarity == Polarity::darker && m_dark);
            const Id nearer = aNearer ? pair.a : pair.b;
            const Id farther = aNearer ? pair.b : pair.a;
            // Tones move away from the background: upwards in dark mode, downwards in light mode.
            const double direction = m_dark ? 1.0 : -1.0;
            const double nRatio = specs()[nearer].curve->at(m_contrast);
            const double fRatio = specs()[farther].curve->at(m_contrast);
            const double nInitial = baseTone(nearer);
            const double fInitial = baseTone(farther);
            // A base tone is kept if it already meets its ratio. In light mode at level 0, accent
            // tone 40 on surface 87 reaches about 4.6 of the 4.5 required and stays.
            double n = ratioOfTones(bg, nInitial) >= nRatio ? nInitial : foregroundTone(bg, nRatio);
            double f = ratioOfTones(bg, fInitial) >= fRatio ? fInitial : foregroundTone(bg, fRatio);
            // Below normal contrast the base tones may exceed the lowered ratio, so both are
            // recomputed to bring the contrast down.
            if (reduced) {
                n = foregroundTone(bg, nRatio);
                f = foregroundTone(bg, fRatio);
            }
            // The farther tone gives way first; the nearer one moves only if the other hits the
            // end of the scale. In light mode with n = 5, f stops at 0 and n goes back to 10.
            if ((f - n) * direction < pair.delta) {
                f = std::clamp(n + pair.delta * direction, 0.0, 100.0);
                if ((f - n) * direction < pair.delta)
                    n = std::clamp(f - pair.delta * direction, 0.0, 100.0);
            }
            // Tones 50-59 have poor contrast against both black and white: step out of them.
            const auto avoidMiddle = [&](double &moved, double &other, bool keepDistance) {
                // The partner lands at 70 or beyond in dark mode and at 39 or below in light mode,
                // unless it was already farther out.
                if (direction > 0) {
                    moved = 60;
                    if (keepDistance)
                        other = std::max(other, moved + pair.delta * direction);
                } else {
                    moved = 49;
                    if (keepDistance)
                        other = std::min(other, moved + pair.delta * direction);
                }
            };
            if (n >= 50 && n < 60) {
                avoidMiddle(n, f, true);
            } else if (f >= 50 && f < 60) {
                // Moving f alone can't shrink the gap, since it steps away from n. A pair that
                // stays together shifts as a whole: in dark mode 45 and 55 become 60 and 70.
                if (pair.stayTogether)
                    avoidMiddle(n, f, true);
                else
                    f = direction > 0 ? 60 : 49;
            }
            // Remember both members: they were chosen together.
            m_tones[nearer] = n;
            m_tones[farther] = f;
            return id == nearer ? n : f;
        }

        double answer = baseTone(id);
        if (!s.background)
            return answer;
        const double bg = tone(*s.background);
        const double ratio = s.curve->at(m_contrast);
        if (ratioOfTones(bg, answer) < ratio)
            answer = foregroundTone(bg, ratio);
        if (reduced)
            answer = foregroundTone(bg, ratio);
        if (s.isBackground && answer >= 50 && answer < 60)
            answer = ratioOfTones(49, bg) >= ratio ? 49 : 60;
        if (s.secondBackground) {
            // The answer so far suits just the first background. A light tone must clear the
            // lighter of the two and a dark tone the darker, as those are the harder cases.
            const double bg1 = bg, bg2 = tone(*s.secondBackground);
            const double upper = std::max(bg1, bg2), lower = std::min(bg1, bg2);
            if (ratioOfTones(upper, answer) >= ratio && ratioOfTones(lower, answer) >= ratio)
                return answer;
            const double light = lighterTone(upper, ratio);
            const double dark = darkerTone(lower, ratio);
            // One background below 60 is enough to choose the light side, with white as fallback.
            // Otherwise the single reachable side is taken, and dark wins if both or neither can
            // be reached.
            if (prefersLightForeground(bg1) || prefersLightForeground(bg2))
                return light < 0 ? 100 : light;
            const int available = (light >= 0 ? 1 : 0) + (dark >= 0 ? 1 : 0);
            if (available == 1)
                return light >= 0 ? light : dark;
            return dark < 0 ? 0 : dark;
        }
        return answer;
    }

    bool m_dark;
    double m_contrast;
    std::array<TonalPalette, 6> m_palettes;
    std::array<std::optional<double>, idCount> m_tones{};
};

} // namespace

// A new resolver per call keeps cached tones from mixing between schemes. The role list that
// generates the enum also fills the result, so a role added there needs its own table entry.
ColorScheme generateTonalSpotScheme(Argb seed, Brightness brightness, double contrastLevel)
{
    Resolver resolver(seed, brightness == Brightness::dark, contrastLevel);
    ColorScheme scheme;
    scheme.brightness = brightness;
#define ORVANE_ROLE_FILL(name) scheme.name = resolver.argb(name);
    ORVANE_COLOR_ROLES(ORVANE_ROLE_FILL)
#undef ORVANE_ROLE_FILL
    return scheme;
}
