/*
 * Mirrors the kernel settings' mode and hands picked modes to the controller. The copy is read
 * once at construction and then moves only when the listener sees a different mode, so choose()
 * leaves it alone.
 */
#include "outbound_mode_logic.h"

#include "controller/app_controller.h"
#include "providers/settings_providers.h"
#include "state/state.h"

OutboundModeLogic::OutboundModeLogic(ScreenServices services) : m_services(std::move(services))
{
    if (!m_services.ready())
        return;
    m_mode = m_services.container->read(patchClashConfigProvider).mode;
    // The listener captures this, so the object must stay at its address while the subscription
    // lives.
    m_subscription = m_services.container->listen(patchClashConfigProvider, [this](const ClashConfig &config) {
        if (config.mode == m_mode)
            return;
        // Stored before the callback, so mode() read inside onChanged gives the new value.
        m_mode = config.mode;
        if (onChanged)
            onChanged();
    });
}

void OutboundModeLogic::choose(Mode mode)
{
    if (m_services.ready())
        m_services.controller->changeMode(mode);
}

void OutboundModeLogic::sheetClosed(Mode openedWith, std::optional<Mode> picked)
{
    if (picked && *picked != openedWith)
        choose(*picked);
}

std::string OutboundModeLogic::labelKey(Mode mode)
{
    return std::string(enumName(mode));
}

std::string OutboundModeLogic::descriptionKey(Mode mode)
{
    switch (mode) {
    case Mode::rule:
        return "outboundModeRuleDesc";
    case Mode::global:
        return "outboundModeGlobalDesc";
    case Mode::direct:
        return "outboundModeDirectDesc";
    }
    // Reached only when the value matches none of the three cases.
    return {};
}

std::string OutboundModeLogic::icon(Mode mode)
{
    switch (mode) {
    case Mode::rule:
        return "alt_route";
    case Mode::global:
        return "public";
    case Mode::direct:
        return "arrow_forward";
    }
    return {};
}
