/*
 * Keeps one process-wide pointer per desktop service and the part of the picker that does not
 * depend on how an image is chosen. The pointers start as null, so callers have to check what a
 * getter returns. A setter only swaps the pointer and deletes nothing: whoever installed an object
 * has to clear or replace it before destroying it.
 */
#include "auto_launch.h"
#include "connectivity.h"
#include "hot_key_backend.h"
#include "picker.h"
#include "system_facade.h"
#include "tray.h"
#include "window.h"

#include "common/app_error.h"
#include "common/string_extension.h"
#include "l10n/app_localizations.h"

namespace {
Window *g_window = nullptr;
AutoLaunch *g_autoLaunch = nullptr;
SystemFacade *g_system = nullptr;
Picker *g_picker = nullptr;
Tray *g_tray = nullptr;
HotKeyBackend *g_hotKeys = nullptr;
Connectivity *g_connectivity = nullptr;
} // namespace

Window *window() { return g_window; }
void setWindow(Window *replacement) { g_window = replacement; }
AutoLaunch *autoLaunch() { return g_autoLaunch; }
void setAutoLaunch(AutoLaunch *replacement) { g_autoLaunch = replacement; }
SystemFacade *systemFacade() { return g_system; }
void setSystemFacade(SystemFacade *replacement) { g_system = replacement; }
Picker *picker() { return g_picker; }
void setPicker(Picker *replacement) { g_picker = replacement; }
Tray *tray() { return g_tray; }
void setTray(Tray *replacement) { g_tray = replacement; }
HotKeyBackend *hotKeyBackend() { return g_hotKeys; }
void setHotKeyBackend(HotKeyBackend *backend) { g_hotKeys = backend; }
Connectivity *connectivity() { return g_connectivity; }
void setConnectivity(Connectivity *source) { g_connectivity = source; }

QCoro::Task<std::optional<std::string>> Picker::pickerConfigQRCode()
{
    // The derived class supplies the image. Cancelling there returns nothing, whereas an image
    // without a usable code throws.
    auto picking = pickImage();
    auto image = co_await std::move(picking);
    if (!image)
        co_return std::nullopt;
    // The scanner is a component of its own; without one the call fails as an unanswered
    // channel does, and that error reaches the caller unchanged.
    if (!m_decoder)
        throw AppError("No implementation found for method analyzeImage on channel qr_code_scanner");
    const auto codes = m_decoder->decode(*image);
    // Only the first code counts: for "hello" followed by a valid URL the image is refused. The
    // test for an empty list has to come first, because front() needs an element.
    if (codes.empty() || codes.front().empty() || !StringExtension::isUrl(codes.front()))
        throw AppError(appLocalizations().pleaseUploadValidQrcode());
    const std::string address = codes.front();
    co_return address;
}

void Picker::checkSuggestedName(const std::string &name)
{
    // The message names the first offending character only. An empty name passes, having no
    // character to find.
    const auto at = name.find_first_of(kForbiddenNameCharacters);
    if (at != std::string::npos)
        throw AppError(std::string("The file name must not contain the character ") + name[at]);
}
