/*
 * Keeps a row's text in step with one action's stored binding. setAction() saves the name and
 * calls bind(), which turns it into the enum value and listens to the provider for that action.
 * The listener formats the binding and is the one place that sets m_text.
 */
#include "hot_key_row_view_model.h"

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "providers/navigation_state_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "views/config/hot_key_rules.h"

HotKeyRowViewModel::HotKeyRowViewModel(QObject *parent) : QObject(parent) {}

HotKeyRowViewModel::HotKeyRowViewModel(state::ProviderContainer *container, const QString &action, QObject *parent)
    : QObject(parent), m_container(container)
{
    setAction(action);
}

void HotKeyRowViewModel::setAction(const QString &action)
{
    if (action == m_action)
        return;
    m_action = action;
    emit actionChanged();
    bind();
}

QString HotKeyRowViewModel::title() const
{
    return QString::fromStdString(appLocalizations().text("action_" + m_action.toStdString()));
}

void HotKeyRowViewModel::bind()
{
    // Dropped before the checks below, so a row whose new name is unknown no longer follows the
    // previous action.
    m_subscription = {};
    state::ProviderContainer *container = m_container ? m_container : ScreenServices::of(this).container;
    if (!container)
        return;
    HotAction action;
    try {
        action = enumFromJson<HotAction>(Json(m_action.toStdString()));
    } catch (const std::exception &) {
        return;
    }
    m_subscription = container->listen(
        getHotKeyActionProvider(action),
        [this](const HotKeyAction &binding) {
            const QString text = QString::fromStdString(HotKeyRules::bindingText(binding));
            // Compares the text, not the binding: two bindings that read the same cause no signal.
            if (text == m_text)
                return;
            m_text = text;
            emit bindingChanged();
        },
        true);
}
