#pragma once

#include <functional>
#include <optional>
#include <string>

#include "enum/enums.h"
#include "screen_services/screen_services.h"
#include "state/subscription.h"

// The outbound mode as both mode cards show it: the kernel settings' mode, changed only through
// the controller.
class OutboundModeLogic
{
public:
    explicit OutboundModeLogic(ScreenServices services);

    std::function<void()> onChanged;

    Mode mode() const { return m_mode; }
    // A row of the grid card: always asks the controller, also for the current mode.
    void choose(Mode mode);
    // The sheet's answer: a change only when a mode was picked and it differs from the one the
    // sheet was opened with.
    void sheetClosed(Mode openedWith, std::optional<Mode> picked);

    // The catalog keys of a mode's label and description, and its icon's Material name.
    static std::string labelKey(Mode mode);
    static std::string descriptionKey(Mode mode);
    static std::string icon(Mode mode);

private:
    ScreenServices m_services;
    Mode m_mode = Mode::rule;
    state::Subscription m_subscription;
};
