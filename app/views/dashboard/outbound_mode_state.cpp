/*
 * Holds the current mode for display and turns the sheet's answer into a controller call. Values
 * flow one way: choose() asks the controller, and m_mode follows only when the provider reports
 * the change.
 */
#include "outbound_mode_state.h"

#include "controller/app_controller.h"
#include "providers/settings_providers.h"
#include "state/state.h"

OutboundModeState::OutboundModeState(ScreenServices services) : m_services(std::move(services))
{
    // Without ready services there is no container to read, so the object stays unsubscribed and
    // choose() does nothing.
    if (!m_services.ready())
        return;
    m_mode = m_services.container->read(patchClashConfigProvider).mode;
    m_subscription = m_services.container->listen(patchClashConfigProvider, [this](const ClashConfig &config) {
        // A config whose mode is unchanged must not wake onChanged.
        if (config.mode == m_mode)
            return;
        m_mode = config.mode;
        if (onChanged)
            onChanged();
    });
}

void OutboundModeState::choose(Mode mode)
{
    if (m_services.ready())
        m_services.controller->changeMode(mode);
}

void OutboundModeState::sheetClosed(Mode openedWith, std::optional<Mode> picked)
{
    // Opened with rule: picking global calls choose(global), while picking rule or nothing sends
    // no call.
    if (picked && *picked != openedWith)
        choose(*picked);
}

std::string OutboundModeState::labelKey(Mode mode)
{
    return std::string(enumName(mode));
}

std::string OutboundModeState::descriptionKey(Mode mode)
{
    switch (mode) {
    case Mode::rule:
        return "outboundModeRuleDesc";
    case Mode::global:
        return "outboundModeGlobalDesc";
    case Mode::direct:
        return "outboundModeDirectDesc";
    }
    return {};
}

std::string OutboundModeState::icon(Mode mode)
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
