#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/selector_states.h"

class AppLocalizations;

// One entry of the tray's context menu. Separators are disabled, every other item is enabled.
struct TrayMenuItem
{
    enum class Kind { plain, check, separator };

    std::int64_t id = 0;
    Kind kind = Kind::plain;
    std::string label;
    bool checked = false;
    bool disabled = false;
    std::function<void()> action;
};

// What the menu's items do; each may be empty (the item then does nothing).
struct TrayActions
{
    std::function<void()> show;
    std::function<void()> toggleStart;
    std::function<void(Mode)> changeMode;
    std::function<void()> toggleTun;
    std::function<void()> toggleSystemProxy;
    std::function<void()> toggleAutoLaunch;
    std::function<void(const std::string &)> copyText;
    std::function<void()> exit;
};

namespace TrayMenu {

// The status icon (relative to the asset folder beside the executable) for a proxying state.
std::string iconPath(bool isStart, Mode mode, bool systemProxy, bool tunEnable);
// The shell command that points a terminal at the local proxy.
std::string envCopyText(int port);
// A number never handed out before in this process.
std::int64_t nextItemId();
// The context menu for a tray state, labelled in the given language, every item with a fresh id.
std::vector<TrayMenuItem> build(const TrayState &state, const AppLocalizations &texts, const TrayActions &actions);

} // namespace TrayMenu
