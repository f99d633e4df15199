/*
 * Turns the proxying state into what the tray shows: an icon path and a flat list of menu entries
 * that carry the caller's callbacks. The builder makes every entry through one of two small
 * helpers, and both draw ids from one process-wide counter. That counter is the only state kept
 * between calls, so entries of an older menu never share an id with those of a newer one.
 */
#include "tray_menu.h"

#include <atomic>

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"

namespace TrayMenu {

std::string iconPath(bool isStart, Mode mode, bool systemProxy, bool tunEnable)
{
    int index = 1;
    // The order of the tests is the priority: stopped, then TUN, then no system proxy, then the
    // mode. Running with TUN in global mode gives status_5.ico; running with the system proxy in
    // direct mode matches no branch and keeps 1, the same icon as stopped.
    if (!isStart)
        index = 1;
    else if (tunEnable)
        index = 5;
    else if (!systemProxy)
        index = 2;
    else if (mode == Mode::global)
        index = 4;
    else if (mode == Mode::rule)
        index = 3;
    return "assets/images/icon/status_" + std::to_string(index) + ".ico";
}

std::string envCopyText(int port)
{
    return "set $env:all_proxy=http://127.0.0.1:" + std::to_string(port);
}

std::int64_t nextItemId()
{
    static std::atomic<std::int64_t> last{0};
    // The first id is 1, so 0, the default of TrayMenuItem::id, never belongs to a built entry.
    return ++last;
}

namespace {

TrayMenuItem item(TrayMenuItem::Kind kind, std::string label, bool checked, std::function<void()> action)
{
    TrayMenuItem entry;
    entry.id = nextItemId();
    entry.kind = kind;
    entry.label = std::move(label);
    entry.checked = checked;
    entry.action = std::move(action);
    return entry;
}

TrayMenuItem separator()
{
    TrayMenuItem entry;
    entry.id = nextItemId();
    entry.kind = TrayMenuItem::Kind::separator;
    entry.disabled = true;
    return entry;
}

} // namespace

std::vector<TrayMenuItem> build(const TrayState &state, const AppLocalizations &texts, const TrayActions &actions)
{
    using Kind = TrayMenuItem::Kind;
    std::vector<TrayMenuItem> menu;
    menu.push_back(item(Kind::plain, texts.show(), false, actions.show));
    menu.push_back(item(Kind::check, state.isStart ? texts.stop() : texts.start(), false, actions.toggleStart));
    menu.push_back(separator());
    for (const Mode mode : {Mode::rule, Mode::global, Mode::direct}) {
        std::function<void()> choose;
        // An empty callback must stay empty: wrapped in a lambda it would look callable and throw
        // std::bad_function_call when chosen.
        if (actions.changeMode)
            choose = [change = actions.changeMode, mode] { change(mode); };
        menu.push_back(item(Kind::check, texts.text(std::string(enumName(mode))), state.mode == mode, choose));
    }
    menu.push_back(separator());
    // The running state gives 14 entries, the stopped one 11.
    if (state.isStart) {
        menu.push_back(item(Kind::check, texts.tun(), state.tunEnable, actions.toggleTun));
        menu.push_back(item(Kind::check, texts.systemProxy(), state.systemProxy, actions.toggleSystemProxy));
        menu.push_back(separator());
    }
    menu.push_back(item(Kind::check, texts.autoLaunch(), state.autoLaunch, actions.toggleAutoLaunch));
    std::function<void()> copy;
    // The port is copied when the menu is built, so a changed port shows up only in a new menu.
    if (actions.copyText)
        copy = [copyText = actions.copyText, port = state.port] { copyText(envCopyText(port)); };
    menu.push_back(item(Kind::plain, texts.copyEnvVar(), false, copy));
    menu.push_back(separator());
    menu.push_back(item(Kind::plain, texts.exit(), false, actions.exit));
    return menu;
}

} // namespace TrayMenu
