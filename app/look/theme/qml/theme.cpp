/*
 * Builds the theme from the settings, the brightness and the text scale, and moves the colours on
 * screen towards it. Changes to these inputs end in rebuild(), which stores the new target, has
 * planTokens() fix the start and end of the token colours, and calls applyProgress(), once for a
 * jump or repeatedly while the animation runs. applyProgress() blends scheme and token colours
 * into the shown values and passes the styles on. Fonts, sizes and number tokens are not blended
 * but switch at once. The order matters: planTokens() reads the new target, and applyProgress()
 * reads what planTokens() stored.
 */
#include "theme/qml/theme.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFont>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

#include "providers/settings_providers.h"
#include "providers/theme_providers.h"
#include "state/provider_container.h"
#include "theme/color_extension.h"
#include "theme/theme_metrics.h"
#include "theme/web_font_cache.h"

namespace {

QColor toQColor(ColorMath::Argb c) { return QColor::fromRgba(c); }

Theme *&globalTheme()
{
    static Theme *theme = nullptr;
    return theme;
}

// The cache and the family are taken by value, so the coroutine frame keeps them alive across the
// suspension after the caller has returned.
QCoro::Task<void> fetchWebFont(std::shared_ptr<WebFontCache> cache, QString family)
{
    co_await cache->ensure(family); // never throws
}

// At the end of the animation the target is returned as it is, so rounding in the blend cannot
// leave a colour one step off.
ColorMath::Argb lerpArgb(ColorMath::Argb a, ColorMath::Argb b, double t) { return t >= 1.0 ? b : ColorMath::lerp(a, b, t); }

} // namespace

// Colour and font are signalled apart: during a fade the colour changes from frame to frame while
// the font stays, and listeners of changed(), such as Measure, are left alone.
void ThemeTextStyle::set(const TextStyle &style, double textScale, QColor color)
{
    if (color != m_color) {
        m_color = color;
        emit colorChanged();
    }
    QFont font;
    if (!style.family.empty())
        font.setFamilies({QString::fromStdString(style.family)});
    // QFont takes whole pixels and needs at least 1, while m_pixelSize keeps the fraction: size 14
    // at scale 1.1 is 15.4, so the font gets 15.
    font.setPixelSize(std::max(1, int(std::lround(style.size * textScale))));
    font.setWeight(QFont::Weight(style.effectiveWeight()));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing.value_or(0.0));
    const qreal lineHeight = style.lineHeight() * textScale;
    if (font == m_font && qFuzzyCompare(lineHeight, m_lineHeight))
        return;
    m_font = font;
    m_pixelSize = style.size * textScale;
    m_lineHeight = lineHeight;
    // A style without a family of its own reads as the application's family: a text that takes
    // only the family (and sets size and weight itself) would otherwise ask for the empty family,
    // which the font matching answers with whatever it lists first (a monospaced face here).
    m_family = style.family.empty() ? QFont().family() : QString::fromStdString(style.family);
    m_weight = style.effectiveWeight();
    m_letterSpacing = style.letterSpacing.value_or(0.0);
    emit changed();
}

// The styles and settings must be in place before rebuild(), which reads the settings and writes
// to the styles. Nothing here may call instance(), because the global pointer is set after the
// constructor returns.
Theme::Theme(QObject *parent) : QObject(parent), m_tokens(new ThemeTokens(this))
{
    for (auto &s : m_styles)
        s = new ThemeTextStyle(this);
    m_props = defaultThemeProps();
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyProgress(v.toDouble()); });
    connect(&m_animation, &QVariantAnimation::stateChanged, this, [this] { emit animatingChanged(); });
    if (qApp)
        qApp->installEventFilter(this);
    WebFontCache::installSubstitutions();
    rebuild(false);
}

Theme::~Theme()
{
    if (globalTheme() == this)
        globalTheme() = nullptr;
}

Theme *Theme::instance()
{
    if (!globalTheme())
        globalTheme() = new Theme(qApp);
    return globalTheme();
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *theme = instance();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

QColor Theme::color(ColorMath::Argb ColorScheme::*role) const { return toQColor(m_current.*role); }

QString Theme::themeMode() const { return QString::fromUtf8(EnumTraits<ThemeMode>::names[std::size_t(m_props.themeMode)].data()); }

void Theme::setThemeMode(const QString &mode)
{
    ThemeProps props = m_props;
    const auto &names = EnumTraits<ThemeMode>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (mode == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            props.themeMode = ThemeMode(i);
    setThemeProps(props);
}

QVariant Theme::primaryColor() const
{
    return m_props.primaryColor ? QVariant::fromValue(qint64(*m_props.primaryColor)) : QVariant();
}

void Theme::setPrimaryColor(const QVariant &color)
{
    ThemeProps props = m_props;
    if (!color.isValid() || color.isNull())
        props.primaryColor.reset();
    else if (color.metaType().id() == QMetaType::QColor)
        props.primaryColor = std::int64_t(color.value<QColor>().rgba());
    else if (color.metaType().id() == QMetaType::QString)
        props.primaryColor = std::int64_t(QColor(color.toString()).rgba());
    else
        props.primaryColor = color.toLongLong();
    setThemeProps(props);
}

void Theme::setPureBlack(bool on)
{
    ThemeProps props = m_props;
    props.pureBlack = on;
    setThemeProps(props);
}

QString Theme::fontFamily() const { return QString::fromStdString(m_target.fontFamily); }

QString Theme::typography() const
{
    static const char *names[] = {"system", "barlowCondensedSakura", "ralewayGod", "zcoolKuaiLeAnime", "zenMaruJapanese"};
    return QString::fromLatin1(names[int(ThemeBuilder::themeAccentTypographyKindForPrimaryColor(m_props.primaryColor))]);
}

void Theme::setAnimationDuration(int ms)
{
    if (ms == m_animationDuration)
        return;
    m_animationDuration = std::max(0, ms);
    emit animationDurationChanged();
}

bool Theme::animating() const { return m_animation.state() == QAbstractAnimation::Running; }

void Theme::setThemeProps(const ThemeProps &props)
{
    // Equal settings stop here, so a value coming back from a provider neither signals nor
    // restarts the animation.
    if (props == m_props)
        return;
    m_props = props;
    emit settingsChanged();
    rebuild(true);
}

void Theme::setPlatformTextScale(double factor)
{
    m_platformTextScale = factor;
    rebuild(false);
}

void Theme::followThemeSetting(state::ProviderContainer &container)
{
    // The old subscription is destroyed before the new one is made, so that two containers do not
    // drive the theme together.
    m_subscription.reset();
    m_subscription.emplace(container.listen(themeSettingProvider, [this](const ThemeProps &props) { setThemeProps(props); }, true));
}

void Theme::useWebFonts(std::shared_ptr<WebFontCache> cache)
{
    // Read before the member is replaced: the connection is made with the first cache, and since
    // the lambda reads m_webFonts when it runs, a later cache needs no second one.
    const bool first = !m_webFonts;
    m_webFonts = std::move(cache);
    const auto request = [this] {
        if (m_webFonts && WebFontCache::isWebFamily(fontFamily()))
            fetchWebFont(m_webFonts, fontFamily());
    };
    if (first)
        connect(this, &Theme::typographyChanged, this, request);
    request();
}

Brightness Theme::effectiveBrightness() const
{
    switch (m_props.themeMode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
    }
    // Qt 6.4 has no colour-scheme query: judge by the application palette's window colour.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255: a window of #202020 has 32 and counts as dark, #F0F0F0 has 240
    // and counts as light.
    return window.lightness() < 128 ? Brightness::dark : Brightness::light;
}

void Theme::rebuild(bool animate)
{
    const Brightness brightness = effectiveBrightness();
    const ColorMath::Argb seed = ThemeBuilder::schemeSeed(brightness, std::nullopt, m_props.primaryColor, platformAccentColor());
    ColorScheme scheme = ThemeBuilder::buildIosStyleColorScheme(brightness, seed);
    if (brightness == Brightness::dark)
        scheme = ColorSchemeExtension::toPureBlack(scheme, m_props.pureBlack);
    const MaterialTheme next = ThemeBuilder::buildIosMaterialTheme(scheme, m_props.primaryColor);
    const double textScale = ThemeMetrics::textScaleFactor(m_props.textScale, m_platformTextScale);
    // The comparisons need the old values, so they are made before the members are overwritten.
    const bool typographyChange = next.typography != m_target.typography;
    const bool scaleChange = textScale != m_textScale;
    const bool brightnessChange = brightness != m_brightness;

    // Start from what is on screen now (also in the middle of a running animation).
    m_from = m_target;
    m_from.scheme = m_current;
    m_target = next;
    m_textScale = textScale;
    m_brightness = brightness;
    m_animation.stop();
    // These signals go out when the new target is stored but the colours and styles have not moved
    // yet, so a handler reads the new scale and font family next to the old colours.
    if (brightnessChange)
        emit brightnessChanged();
    if (scaleChange)
        emit textScaleChanged();
    if (typographyChange)
        emit typographyChanged();
    planTokens();
    if (animate && m_animationDuration > 0 && m_from.tokens.size() > 0) {
        m_animation.setDuration(m_animationDuration);
        m_animation.start();
        // Publishes the new fonts right away, with the colours still at their start.
        applyProgress(0.0);
    } else {
        applyProgress(1.0);
    }
    emit themeBuilt();
}

void Theme::finishAnimation()
{
    if (!animating())
        return;
    m_animation.stop();
    // stop() leaves the colours where the last frame put them, so the end is applied by hand.
    applyProgress(1.0);
    emit animatingChanged();
}

void Theme::setAnimationProgress(double t)
{
    // Stopped first, or the next frame of a running animation would overwrite the value set here.
    m_animation.stop();
    applyProgress(std::clamp(t, 0.0, 1.0));
}

void Theme::planTokens()
{
    // Every colour token starts from what is shown now, also in the middle of a running animation.
    for (std::size_t i = 0; i < ThemeTokens::kColors; ++i)
        m_tokenFrom[i] = m_tokens->color(i).rgba();
    // A colour token the new theme does not name keeps its shown colour; numbers start from zero
    // instead, so a missing number becomes 0.
    m_tokenTo = m_tokenFrom;
    std::array<qreal, ThemeTokens::kNumbers> numbers{};
    std::array<std::optional<TextStyle>, ThemeTokens::kStyles> styles{};
    for (const ThemeToken &token : m_target.tokens) {
        const auto slot = ThemeTokens::slotOf(token.name);
        if (!slot)
            continue;
        // The value's type and the slot's kind must agree; a token where they differ is ignored.
        if (const auto *c = std::get_if<ColorMath::Argb>(&token.value)) {
            if (slot->kind == ThemeTokens::Slot::Color)
                m_tokenTo[slot->index] = *c;
        } else if (const auto *n = std::get_if<double>(&token.value)) {
            if (slot->kind == ThemeTokens::Slot::Number)
                numbers[slot->index] = *n;
        } else if (slot->kind == ThemeTokens::Slot::Style) {
            styles[slot->index] = std::get<TextStyle>(token.value);
        }
    }
    if (!m_tokensSet) {
        // The first build has nothing on screen to start from.
        m_tokenFrom = m_tokenTo;
        m_tokensSet = true;
    }
    m_tokens->setNumbers(numbers);
    m_tokens->setStyles(styles, m_textScale);
    // Text style colours are scheme roles: the style shows the animated value of its role.
    const auto &entries = TextTheme::styles();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TextStyle &style = m_target.textTheme.*(entries[i].member);
        // The role is found by comparing colour values, and the first equal one wins where several
        // roles share a colour. Without a match the slot stays empty and publishStyles() uses the
        // style's fixed colour.
        m_styleRoles[i].reset();
        if (style.color)
            for (const auto &role : ColorScheme::roles())
                if (m_target.scheme.*(role.member) == *style.color) {
                    m_styleRoles[i] = role.member;
                    break;
                }
    }
}

void Theme::applyProgress(double t)
{
    for (const auto &role : ColorScheme::roles())
        m_current.*(role.member) = lerpArgb(m_from.scheme.*(role.member), m_target.scheme.*(role.member), t);
    m_current.brightness = m_target.scheme.brightness;
    // Only colour tokens move; they signal together, and only when one of them changed.
    std::array<QColor, ThemeTokens::kColors> colors;
    for (std::size_t i = 0; i < ThemeTokens::kColors; ++i)
        colors[i] = toQColor(lerpArgb(m_tokenFrom[i], m_tokenTo[i], t));
    m_tokens->setColors(colors);
    // Runs after the scheme is blended, because the style colours are read from m_current;
    // colorsChanged() comes last so that handlers find tokens and styles up to date.
    publishStyles();
    emit colorsChanged();
}

void Theme::publishStyles()
{
    const auto &entries = TextTheme::styles();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TextStyle &s = m_target.textTheme.*(entries[i].member);
        // The role's blended colour comes first, then the style's own fixed colour, and an invalid
        // QColor when it has neither.
        const QColor color = m_styleRoles[i] ? toQColor(m_current.**m_styleRoles[i]) : s.color ? toQColor(*s.color) : QColor();
        m_styles[i]->set(s, m_textScale, color);
    }
}

QColor Theme::withAlpha(const QColor &color, qreal opacity) const
{
    QColor c = color;
    c.setAlpha(int(std::lround(255.0 * opacity)));
    return c;
}

QColor Theme::tokenColor(const QString &name) const
{
    const auto slot = ThemeTokens::slotOf(name.toStdString());
    return slot && slot->kind == ThemeTokens::Slot::Color ? m_tokens->color(slot->index) : QColor();
}

qreal Theme::tokenNumber(const QString &name) const
{
    const auto slot = ThemeTokens::slotOf(name.toStdString());
    return slot && slot->kind == ThemeTokens::Slot::Number ? m_tokens->number(slot->index) : 0.0;
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, so watched is
    // checked. The rebuild also reads the platform's accent colour again.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_props.themeMode == ThemeMode::system)
        rebuild(true);
    return QObject::eventFilter(watched, event);
}
