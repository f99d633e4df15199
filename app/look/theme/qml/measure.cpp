/*
 * Gives the line height of five text styles and keeps each in a cache filled on first use. The
 * constructor ties the cache to the theme: a style change or a new text scale empties it, and
 * changed() makes the bindings read the heights again.
 */
#include "measure.h"

#include <QQmlEngine>

#include "theme/qml/theme_text_style.h"
#include "theme/qml/theme.h"

Measure::Measure(QObject *parent) : QObject(parent)
{
    Theme *theme = Theme::instance();
    for (ThemeTextStyle *style : {theme->labelSmall(), theme->bodySmall(), theme->bodyMedium(), theme->titleSmall(),
                                   theme->titleMedium()})
        connect(style, &ThemeTextStyle::changed, this, &Measure::invalidate);
    connect(theme, &Theme::textScaleChanged, this, &Measure::invalidate);
}

Measure *Measure::instance()
{
    static Measure *measure = new Measure();
    return measure;
}

Measure *Measure::create(QQmlEngine *, QJSEngine *)
{
    Measure *measure = instance();
    QQmlEngine::setObjectOwnership(measure, QQmlEngine::CppOwnership);
    return measure;
}

ThemeTextStyle *Measure::styleNamed(const QString &style) const
{
    Theme *theme = Theme::instance();
    if (style == QLatin1String("labelSmall"))
        return theme->labelSmall();
    if (style == QLatin1String("bodySmall"))
        return theme->bodySmall();
    if (style == QLatin1String("bodyMedium"))
        return theme->bodyMedium();
    if (style == QLatin1String("titleSmall"))
        return theme->titleSmall();
    // Names not matched above get titleMedium, so height() has no null style to handle.
    return theme->titleMedium();
}

qreal Measure::height(const QString &style)
{
    const auto found = m_cache.constFind(style);
    if (found != m_cache.constEnd())
        return *found;
    const qreal value = styleNamed(style)->lineHeight();
    m_cache.insert(style, value);
    return value;
}

void Measure::invalidate()
{
    // One theme rebuild can call this several times; with nothing cached, no height has been
    // handed out that needs correcting.
    if (m_cache.isEmpty())
        return;
    m_cache.clear();
    emit changed();
}
