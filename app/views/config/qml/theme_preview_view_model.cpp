/*
 * Feeds the theme page from the stored theme record. Nothing is cached: use() subscribes to the
 * record, its listener emits changed(), and the property getters then read the record again.
 * ThemeChoices supplies the presets, the selection rule and the text formats, which this class
 * converts to Qt types.
 */
#include "theme_preview_view_model.h"

#include <QColor>

#include "providers/settings_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "views/config/theme_choices.h"

ThemePreviewViewModel::ThemePreviewViewModel(QObject *parent) : ThemePreviewViewModel(nullptr, parent) {}

ThemePreviewViewModel::ThemePreviewViewModel(state::ProviderContainer *container, QObject *parent) : QObject(parent)
{
    use(container);
}

void ThemePreviewViewModel::classBegin() { use(ScreenServices::of(this).container); }

void ThemePreviewViewModel::use(state::ProviderContainer *container)
{
    m_container = container;
    if (m_container)
        m_subscription = m_container->listen(themeSettingProvider, [this](const ThemeProps &) { emit changed(); });
}

QStringList ThemePreviewViewModel::chips() const
{
    QStringList list;
    // container() dereferences m_container, so the getters first check for an active subscription
    // and return a fallback without one.
    if (!m_subscription.isActive())
        return list;
    for (const std::string &chip : ThemeChoices::chips(container().read(themeSettingProvider)))
        list.push_back(QString::fromStdString(chip));
    return list;
}

QString ThemePreviewViewModel::typographyName() const
{
    if (!m_subscription.isActive())
        return {};
    return QString::fromStdString(ThemeChoices::typographyName(container().read(themeSettingProvider).primaryColor));
}

bool ThemePreviewViewModel::isDefault() const
{
    // Without a subscription the theme counts as default, so the page has nothing to reset.
    return !m_subscription.isActive() || container().read(themeSettingProvider) == defaultThemeProps();
}

QVariantList ThemePreviewViewModel::presets() const
{
    QVariantList list;
    // Stays empty without a subscription; the presets are still listed then.
    std::optional<std::int64_t> primary;
    if (m_subscription.isActive())
        primary = container().read(themeSettingProvider).primaryColor;
    for (const ThemeChoices::Preset &preset : ThemeChoices::presets()) {
        QVariantMap entry;
        // Kept at 64 bits, like the stored primary colour; a 32-bit int ends at 2147483647.
        entry.insert(QStringLiteral("seed"), QVariant::fromValue(qint64(preset.seed)));
        entry.insert(QStringLiteral("label"), QString::fromUtf8(preset.label));
        entry.insert(QStringLiteral("icon"), QString::fromUtf8(preset.icon));
        entry.insert(QStringLiteral("selected"), ThemeChoices::presetSelected(preset, primary));
        list.push_back(entry);
    }
    return list;
}

// Takes the colour from the caller instead of the container, so it also works before one is bound.
bool ThemePreviewViewModel::presetSelected(int index, const QVariant &primaryColor) const
{
    const auto &list = ThemeChoices::presets();
    if (index < 0 || index >= int(list.size()))
        return false;
    std::optional<std::int64_t> primary;
    // QML's undefined arrives as an invalid variant and its null as a null one. Both mean no
    // colour, whereas toLongLong() would turn them into 0, a value like any other.
    if (primaryColor.isValid() && !primaryColor.isNull())
        primary = primaryColor.toLongLong();
    return ThemeChoices::presetSelected(list[std::size_t(index)], primary);
}

QString ThemePreviewViewModel::hex(const QColor &color) const
{
    // rgba() carries alpha in the top byte, which the result leaves out: opaque red is 0xFFFF0000
    // and gives "#FF0000".
    return QString::fromStdString(ThemeChoices::hex(color.rgba()));
}

QString ThemePreviewViewModel::percent(double scale) const
{
    return QString::fromStdString(ThemeChoices::percent(scale));
}

void ThemePreviewViewModel::reset()
{
    if (!m_container)
        return;
    // The page learns of the reset through the subscription, as with any other change to the
    // record.
    container().notifier(themeSettingProvider).setState(defaultThemeProps());
}
