#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "theme/qml/theme_text_style.h"

// Every component token of the theme, by kind. The builder makes them by these names; each is a
// typed property of ThemeTokens, so QML bindings such as `Theme.tokens.cardColor` are compiled
// ahead of time instead of running in the script engine (whose collector otherwise runs in the
// middle of a theme animation).
#define ORVANE_THEME_COLOR_TOKENS(X) \
    X(canvas) X(icon) X(primaryIcon) X(splash) X(hover) X(focus) X(highlight) X(selectionCursor) \
    X(selection) X(selectionHandle) X(tint) X(appBarBackground) X(appBarForeground) \
    X(navigationBarBackground) X(navigationBarIndicator) X(navigationBarIconSelected) \
    X(navigationBarIconUnselected) X(navigationRailBackground) X(navigationRailIndicator) \
    X(navigationRailIconSelected) X(navigationRailIconUnselected) X(cardColor) X(cardBorder) X(divider) \
    X(dialogBackground) X(bottomSheetBackground) X(listTileIcon) X(listTileText) X(listTileColor) \
    X(listTileSelectedColor) X(inputFill) X(inputFloatingLabelFocused) X(inputFloatingLabel) \
    X(inputBorder) X(inputBorderEnabled) X(inputBorderFocused) X(progressColor) X(progressTrack) \
    X(snackBarBackground) X(fabBackground) X(fabForeground) X(filledButtonBackground) \
    X(filledButtonForeground) X(tonalButtonBackground) X(tonalButtonForeground) X(textButtonForeground) X(outlinedButtonForeground) \
    X(iconButtonForeground) X(iconButtonHighlight) X(tabIndicator) X(tabLabel) X(tabUnselectedLabel) \
    X(tooltipBackground) X(switchThumbSelected) X(switchThumb) X(switchTrackSelected) X(switchTrack) \
    X(switchTrackOutline) X(checkboxFill) X(checkboxCheck) X(radioFillSelected) X(radioFill) \
    X(sliderActiveTrack) X(sliderThumb) X(sliderInactiveTrack) X(sliderOverlay) X(chipBackground) \
    X(chipDeleteIcon) X(chipDisabled) X(chipSelected) X(chipBorder) X(popupMenuColor) X(menuBackground) \
    X(scrollbarThumb) X(scrollbarTrack) X(drawerBackground) X(navigationDrawerIndicator) \
    X(bottomAppBarColor) X(expansionTileBackground) X(expansionTileIcon) X(expansionTileText) \
    X(segmentedSelectedBackground) X(segmentedBackground) X(segmentedSelectedForeground) \
    X(segmentedForeground) X(segmentedBorder) X(datePickerBackground) X(datePickerHeaderBackground) \
    X(datePickerHeaderText) X(datePickerDayDisabled) X(datePickerDaySelected) X(datePickerDay) \
    X(datePickerDaySelectedBackground) X(datePickerToday) X(datePickerTodayBackground) \
    X(timePickerBackground) X(timePickerDial) X(timePickerHand) X(timePickerText) X(timePickerEntryIcon) \
    X(searchBarBackground) X(searchBarOverlay) X(searchBarBorder) X(searchViewBackground) X(transparent) \
    X(delayGood) X(delaySlow) X(coreConnectedIcon) X(coreConnectedContainer) X(unreadBadge) X(planBarTrack) \
    X(failureText) X(focusRing)

#define ORVANE_THEME_NUMBER_TOKENS(X) \
    X(iconSize) X(navigationBarIconSize) X(cardRadius) X(cardBorderWidth) X(dividerThickness) X(inputRadius) \
    X(inputBorderFocusedWidth) X(progressLinearMinHeight) X(tooltipRadius) X(chipPaddingHorizontal) \
    X(scrollbarThickness) X(scrollbarRadius) X(scrollbarMargin) X(fabRadius) \
    X(spaceXxs) X(spaceXs) X(spaceSm) X(spaceMd) X(spaceMdLg) X(spaceLg) X(spaceXl) X(spaceXxl) X(spaceXxxl) \
    X(radiusXs) X(radiusSm) X(radiusMd) X(radiusLg) X(radiusLgPlus) X(radiusXlMinus) X(radiusXl) X(commonCardRadius) \
    X(elevationLevel0) X(elevationLevel1) X(elevationLevel2) X(elevationLevel3) \
    X(iconSizeXs) X(iconSizeSm) X(iconSizeMd) X(iconSizeLg) \
    X(controlHeightCompact) X(controlHeightSmall) X(controlHeight) X(controlHeightLarge) X(controlMinWidth) X(sheetWidth) X(fabClearance) \
    X(focusRingWidth)

// Text styles of components; the two tab label styles exist only with an accent typography.
#define ORVANE_THEME_STYLE_TOKENS(X) \
    X(appBarTitle) X(navigationBarLabelSelected) X(navigationBarLabel) X(navigationRailLabelSelected) \
    X(navigationRailLabel) X(listTileTitle) X(listTileSubtitle) X(inputLabel) X(inputHint) \
    X(snackBarContent) X(tabLabelStyle) X(tabUnselectedLabelStyle) X(tooltipText) X(chipLabel) \
    X(popupMenuText) X(popupMenuLabel) X(dropdownText) X(searchBarText) X(searchBarHint)

#define ORVANE_TOKEN_ENUM(name) name,
#define ORVANE_TOKEN_COLOR_PROPERTY(name) Q_PROPERTY(QColor name READ name NOTIFY colorsChanged FINAL)
#define ORVANE_TOKEN_NUMBER_PROPERTY(name) Q_PROPERTY(qreal name READ name NOTIFY numbersChanged FINAL)
#define ORVANE_TOKEN_STYLE_PROPERTY(name) Q_PROPERTY(ThemeTextStyle *name READ name NOTIFY stylesChanged FINAL)
#define ORVANE_TOKEN_COLOR_GETTER(name) \
    QColor name() const { return m_colors[std::size_t(ColorToken::name)]; }
#define ORVANE_TOKEN_NUMBER_GETTER(name) \
    qreal name() const { return m_numbers[std::size_t(NumberToken::name)]; }
#define ORVANE_TOKEN_STYLE_GETTER(name) \
    ThemeTextStyle *name() const { return styleOrNull(StyleToken::name); }

// The component tokens of the current theme as QML reads them (`Theme.tokens.x`). Read-only: the
// theme sets them. Colours notify together once per animation frame that moved any; numbers and
// text styles only when a rebuild changed them, so colour frames never wake their bindings.
class ThemeTokens : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeTokens)
    QML_UNCREATABLE("Tokens belong to the Theme")
    ORVANE_THEME_COLOR_TOKENS(ORVANE_TOKEN_COLOR_PROPERTY)
    ORVANE_THEME_NUMBER_TOKENS(ORVANE_TOKEN_NUMBER_PROPERTY)
    ORVANE_THEME_STYLE_TOKENS(ORVANE_TOKEN_STYLE_PROPERTY)

public:
    enum class ColorToken { ORVANE_THEME_COLOR_TOKENS(ORVANE_TOKEN_ENUM) count };
    enum class NumberToken { ORVANE_THEME_NUMBER_TOKENS(ORVANE_TOKEN_ENUM) count };
    enum class StyleToken { ORVANE_THEME_STYLE_TOKENS(ORVANE_TOKEN_ENUM) count };
    static constexpr std::size_t kColors = std::size_t(ColorToken::count);
    static constexpr std::size_t kNumbers = std::size_t(NumberToken::count);
    static constexpr std::size_t kStyles = std::size_t(StyleToken::count);

    // Where a token of the builder lives here.
    struct Slot
    {
        enum Kind { Color, Number, Style } kind;
        std::size_t index;
    };
    static std::optional<Slot> slotOf(std::string_view name);
    static std::string_view nameOf(Slot slot);

    explicit ThemeTokens(QObject *parent = nullptr);

    ORVANE_THEME_COLOR_TOKENS(ORVANE_TOKEN_COLOR_GETTER)
    ORVANE_THEME_NUMBER_TOKENS(ORVANE_TOKEN_NUMBER_GETTER)
    ORVANE_THEME_STYLE_TOKENS(ORVANE_TOKEN_STYLE_GETTER)

    QColor color(std::size_t index) const { return m_colors[index]; }
    qreal number(std::size_t index) const { return m_numbers[index]; }
    ThemeTextStyle *style(std::size_t index) const { return m_present[index] ? m_styles[index] : nullptr; }

    // The theme's writes. setColors signals once when any colour changed.
    void setColors(const std::array<QColor, kColors> &colors);
    void setNumbers(const std::array<qreal, kNumbers> &numbers);
    // Styles present in this build (the others read as null) and their values.
    void setStyles(const std::array<std::optional<TextStyle>, kStyles> &styles, double textScale);

signals:
    void colorsChanged();
    void numbersChanged();
    void stylesChanged();

private:
    ThemeTextStyle *styleOrNull(StyleToken token) const { return style(std::size_t(token)); }

    std::array<QColor, kColors> m_colors{};
    std::array<qreal, kNumbers> m_numbers{};
    std::array<ThemeTextStyle *, kStyles> m_styles{};
    std::array<bool, kStyles> m_present{};
};
