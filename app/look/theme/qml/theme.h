/*
 * Declares the object that QML binds to for the look of the application. Settings come in through
 * the setters or a followed provider and pass through rebuild() into a target theme, while the
 * colour getters read a separate blended scheme, so during a change they return in-between values.
 * Text styles and tokens are fixed objects whose contents are rewritten, so a binding can hold on
 * to them across themes. Values that switch at once, such as the text scale, the brightness and
 * the font family, have signals of their own.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/theme_props.h"
#include "state/subscription.h"
#include "theme/qml/theme_text_style.h"
#include "theme/qml/theme_tokens.h"
#include "theme/theme_builder.h"

namespace state {
class ProviderContainer;
}
class QQmlEngine;
class QJSEngine;
// Held through a shared_ptr, which accepts an incomplete type here because the deleter is stored
// where the pointer is made.
class WebFontCache;

// The application's theme for QML: every colour role, the text styles and the component tokens
// of the current theme, switched live (light, dark, system, pure black, primary colour, text
// scale) with a short colour animation. One instance per process; C++ reaches it through
// Theme::instance().
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryFixed READ primaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryFixedDim READ primaryFixedDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryFixed READ onPrimaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryFixedVariant READ onPrimaryFixedVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryFixed READ secondaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryFixedDim READ secondaryFixedDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryFixed READ onSecondaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryFixedVariant READ onSecondaryFixedVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryFixed READ tertiaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryFixedDim READ tertiaryFixedDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryFixed READ onTertiaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryFixedVariant READ onTertiaryFixedVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)

    Q_PROPERTY(ThemeTextStyle *displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(ThemeTextStyle *displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(ThemeTextStyle *displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(ThemeTextStyle *headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(ThemeTextStyle *headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(ThemeTextStyle *headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(ThemeTextStyle *titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(ThemeTextStyle *titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(ThemeTextStyle *titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(ThemeTextStyle *bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(ThemeTextStyle *bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(ThemeTextStyle *bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(ThemeTextStyle *labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(ThemeTextStyle *labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(ThemeTextStyle *labelSmall READ labelSmall CONSTANT)


    // One typed property per component token (`Theme.tokens.cardRadius`), so bindings to them
    // compile ahead of time.
    Q_PROPERTY(ThemeTokens *tokens READ tokens CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY brightnessChanged)
    Q_PROPERTY(QString themeMode READ themeMode WRITE setThemeMode NOTIFY settingsChanged)
    Q_PROPERTY(QVariant primaryColor READ primaryColor WRITE setPrimaryColor NOTIFY settingsChanged)
    Q_PROPERTY(bool pureBlack READ pureBlack WRITE setPureBlack NOTIFY settingsChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY typographyChanged)
    Q_PROPERTY(QString typography READ typography NOTIFY typographyChanged)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY animationDurationChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    static constexpr int kThemeAnimationMs = 200;

    // Clears the process-wide pointer when this is the registered instance, so a later instance()
    // builds a new theme instead of returning a dangling one.
    ~Theme() override;

    // Builds the theme on the first call. Made after the application object, it gets that object
    // as parent and as the source of palette events; made before, it gets neither.
    static Theme *instance();
    // QML takes the process-wide instance, owned by C++. (Qt 6.4 prefers a public default
    // constructor over this factory, hence the private constructor.)
    static Theme *create(QQmlEngine *, QJSEngine *);

    // The role getters hand color() a pointer to the matching scheme member. A role also has to be
    // listed in ColorScheme::roles(): applyProgress() walks that list, and a role missing from it
    // would keep its default colour.
    QColor primary() const { return color(&ColorScheme::primary); }
    QColor onPrimary() const { return color(&ColorScheme::onPrimary); }
    QColor primaryContainer() const { return color(&ColorScheme::primaryContainer); }
    QColor onPrimaryContainer() const { return color(&ColorScheme::onPrimaryContainer); }
    QColor primaryFixed() const { return color(&ColorScheme::primaryFixed); }
    QColor primaryFixedDim() const { return color(&ColorScheme::primaryFixedDim); }
    QColor onPrimaryFixed() const { return color(&ColorScheme::onPrimaryFixed); }
    QColor onPrimaryFixedVariant() const { return color(&ColorScheme::onPrimaryFixedVariant); }
    QColor secondary() const { return color(&ColorScheme::secondary); }
    QColor onSecondary() const { return color(&ColorScheme::onSecondary); }
    QColor secondaryContainer() const { return color(&ColorScheme::secondaryContainer); }
    QColor onSecondaryContainer() const { return color(&ColorScheme::onSecondaryContainer); }
    QColor secondaryFixed() const { return color(&ColorScheme::secondaryFixed); }
    QColor secondaryFixedDim() const { return color(&ColorScheme::secondaryFixedDim); }
    QColor onSecondaryFixed() const { return color(&ColorScheme::onSecondaryFixed); }
    QColor onSecondaryFixedVariant() const { return color(&ColorScheme::onSecondaryFixedVariant); }
    QColor tertiary() const { return color(&ColorScheme::tertiary); }
    QColor onTertiary() const { return color(&ColorScheme::onTertiary); }
    QColor tertiaryContainer() const { return color(&ColorScheme::tertiaryContainer); }
    QColor onTertiaryContainer() const { return color(&ColorScheme::onTertiaryContainer); }
    QColor tertiaryFixed() const { return color(&ColorScheme::tertiaryFixed); }
    QColor tertiaryFixedDim() const { return color(&ColorScheme::tertiaryFixedDim); }
    QColor onTertiaryFixed() const { return color(&ColorScheme::onTertiaryFixed); }
    QColor onTertiaryFixedVariant() const { return color(&ColorScheme::onTertiaryFixedVariant); }
    QColor error() const { return color(&ColorScheme::error); }
    QColor onError() const { return color(&ColorScheme::onError); }
    QColor errorContainer() const { return color(&ColorScheme::errorContainer); }
    QColor onErrorContainer() const { return color(&ColorScheme::onErrorContainer); }
    QColor surface() const { return color(&ColorScheme::surface); }
    QColor onSurface() const { return color(&ColorScheme::onSurface); }
    QColor surfaceDim() const { return color(&ColorScheme::surfaceDim); }
    QColor surfaceBright() const { return color(&ColorScheme::surfaceBright); }
    QColor surfaceContainerLowest() const { return color(&ColorScheme::surfaceContainerLowest); }
    QColor surfaceContainerLow() const { return color(&ColorScheme::surfaceContainerLow); }
    QColor surfaceContainer() const { return color(&ColorScheme::surfaceContainer); }
    QColor surfaceContainerHigh() const { return color(&ColorScheme::surfaceContainerHigh); }
    QColor surfaceContainerHighest() const { return color(&ColorScheme::surfaceContainerHighest); }
    QColor surfaceVariant() const { return color(&ColorScheme::surfaceVariant); }
    QColor onSurfaceVariant() const { return color(&ColorScheme::onSurfaceVariant); }
    QColor outline() const { return color(&ColorScheme::outline); }
    QColor outlineVariant() const { return color(&ColorScheme::outlineVariant); }
    QColor shadow() const { return color(&ColorScheme::shadow); }
    QColor scrim() const { return color(&ColorScheme::scrim); }
    QColor inverseSurface() const { return color(&ColorScheme::inverseSurface); }
    QColor onInverseSurface() const { return color(&ColorScheme::onInverseSurface); }
    QColor inversePrimary() const { return color(&ColorScheme::inversePrimary); }
    QColor surfaceTint() const { return color(&ColorScheme::surfaceTint); }

    // The numbers are positions in TextTheme::styles(), because publishStyles() writes entry i of
    // that list into m_styles[i]; reordering either side alone would hand out the wrong style.
    ThemeTextStyle *displayLarge() const { return style(0); }
    ThemeTextStyle *displayMedium() const { return style(1); }
    ThemeTextStyle *displaySmall() const { return style(2); }
    ThemeTextStyle *headlineLarge() const { return style(3); }
    ThemeTextStyle *headlineMedium() const { return style(4); }
    ThemeTextStyle *headlineSmall() const { return style(5); }
    ThemeTextStyle *titleLarge() const { return style(6); }
    ThemeTextStyle *titleMedium() const { return style(7); }
    ThemeTextStyle *titleSmall() const { return style(8); }
    ThemeTextStyle *bodyLarge() const { return style(9); }
    ThemeTextStyle *bodyMedium() const { return style(10); }
    ThemeTextStyle *bodySmall() const { return style(11); }
    ThemeTextStyle *labelLarge() const { return style(12); }
    ThemeTextStyle *labelMedium() const { return style(13); }
    ThemeTextStyle *labelSmall() const { return style(14); }


    ThemeTokens *tokens() const { return m_tokens; }
    // Turns at the start of a change, before the fade, since brightness is not blended.
    bool dark() const { return m_brightness == Brightness::dark; }
    // The mode as set, not as resolved: under ThemeMode::system, dark() tells which side applies.
    QString themeMode() const;
    // Looks the name up in the enum's name table, where the position is the enum value. A name
    // that matches nothing leaves the settings as they are, without a signal.
    void setThemeMode(const QString &mode);
    // The colour is a number in the form 0xAARRGGBB. Opaque red, 0xFFFF0000 or 4294901760, does
    // not fit a signed 32-bit integer, hence the 64-bit value inside; with no colour set the
    // variant is invalid.
    QVariant primaryColor() const;
    // Takes a QColor, a colour string or a number in the form primaryColor() returns; an invalid
    // or null variant clears the colour.
    void setPrimaryColor(const QVariant &color);
    bool pureBlack() const { return m_props.pureBlack; }
    // Affects dark schemes alone: in light mode the setting is stored and signalled, but the
    // scheme built from it is the same.
    void setPureBlack(bool on);
    qreal textScale() const { return m_textScale; }
    // Family of the target theme, so it is already the new one when typographyChanged() fires.
    QString fontFamily() const;
    // Derived from the primary colour; the kind's enum value indexes a list of names in the
    // definition, which must keep the order of the enumerators.
    QString typography() const;
    int animationDuration() const { return m_animationDuration; }
    // A negative value becomes 0, which makes rebuild() jump instead of fading. A running
    // animation keeps its duration, as the value is read when the next one starts.
    void setAnimationDuration(int ms);
    bool animating() const;

    // The whole theme setting at once (what the settings provider holds).
    void setThemeProps(const ThemeProps &props);
    // A reference to the live settings, which follows later changes; take a copy to compare old
    // with new.
    const ThemeProps &themeProps() const { return m_props; }
    // The platform's text scale factor (used while the user's own factor is off).
    void setPlatformTextScale(double factor);
    // The theme in force after the running animation ends.
    const MaterialTheme &targetTheme() const { return m_target; }
    // Jumps to the end of a running animation.
    void finishAnimation();
    // Sets the animation's progress by hand (benchmarks and tests step the animation frame by frame).
    void setAnimationProgress(double t);

    // Follows the theme setting of a provider container (the application's, or a test's).
    void followThemeSetting(state::ProviderContainer &container);
    // Loads the accent web font of the current typography from the cache at once and fetches it
    // in the background when missing; again whenever the typography changes. Without this call
    // the accent families resolve by substitution to installed fonts.
    void useWebFonts(std::shared_ptr<WebFontCache> cache);

    // Replaces the alpha instead of scaling it: 0.5 gives 127.5, which rounds to 128. The opacity
    // is expected between 0 and 1.
    Q_INVOKABLE QColor withAlpha(const QColor &color, qreal opacity) const;
    // Colour of a named token (empty colour when the token is not a colour).
    Q_INVOKABLE QColor tokenColor(const QString &name) const;
    // 0 stands both for an unknown name and for a token that is not a number. Like tokenColor()
    // this is a call and not a property, so a token change alone does not re-evaluate a binding
    // that uses it.
    Q_INVOKABLE qreal tokenNumber(const QString &name) const;

signals:
    // Fires for each step of the fade and for a jump, after the scheme, tokens and styles have
    // been updated.
    void colorsChanged();
    void brightnessChanged();
    // Fires when the settings differ from the stored ones, before the new theme is built, so
    // handlers still read the old colours and target.
    void settingsChanged();
    void textScaleChanged();
    void typographyChanged();
    void animationDurationChanged();
    // Passed on from the animation's own state change, so it covers both start and stop.
    void animatingChanged();
    // A new target theme was built (setting, brightness or text scale changed); fires once per
    // build, not per animation frame.
    void themeBuilt();

protected:
    // Watches for palette changes of the application, which matter while the mode is system; the
    // event is passed on, not consumed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Theme(QObject *parent);
    QColor color(ColorMath::Argb ColorScheme::*role) const;
    ThemeTextStyle *style(int index) const { return m_styles[std::size_t(index)]; }
    Brightness effectiveBrightness() const;
    // Makes the new target; without animate, or with a duration of 0, the colours jump to it.
    void rebuild(bool animate);
    // Needs the new m_target and m_textScale, and must run before applyProgress() so that the
    // token colours have a start and an end.
    void planTokens();
    // t runs from 0, the colours shown when the theme was built, to 1, the target; with the linear
    // curve and a duration of 200 ms, 100 ms gives 0.5.
    void applyProgress(double t);
    void publishStyles();

    ThemeProps m_props;
    double m_platformTextScale = 1.0;
    double m_textScale = 1.0;
    Brightness m_brightness = Brightness::light;
    // The previous target with its scheme replaced by the colours on screen, so an interrupted
    // fade goes on from where it stood.
    MaterialTheme m_from;
    MaterialTheme m_target;
    // The blended scheme the getters read; its roles equal the target's once t reaches 1.
    ColorScheme m_current;
    // A child of this object, which deletes it; the same holds for the styles below.
    ThemeTokens *m_tokens = nullptr;
    // Colour tokens move from what was on screen to the new theme's value.
    std::array<ColorMath::Argb, ThemeTokens::kColors> m_tokenFrom{};
    std::array<ColorMath::Argb, ThemeTokens::kColors> m_tokenTo{};
    // False until the first build has been planned; that build takes the target as its start, so
    // no token fades in from an empty colour.
    bool m_tokensSet = false;
    std::array<std::optional<ColorMath::Argb ColorScheme::*>, 15> m_styleRoles{};
    std::array<ThemeTextStyle *, 15> m_styles{};
    QVariantAnimation m_animation;
    int m_animationDuration = kThemeAnimationMs;
    // Its listener captures this, so the subscription is kept as a member and goes when the theme
    // does.
    std::optional<state::Subscription> m_subscription;
    std::shared_ptr<WebFontCache> m_webFonts;
};
