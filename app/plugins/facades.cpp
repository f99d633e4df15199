/*
 * Keeps the application-wide pointers to the window, auto-launch, system, picker and tray objects,
 * and implements the QR import of the picker on top of its image choice. The pointers are null
 * until set and own nothing: a setter does not delete the previous object.
 */
#include "auto_launch.h"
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

QCoro::Task<std::optional<std::string>> Picker::pickerConfigQRCode()
{
    auto image = co_await pickImage();
    if (!image)
        co_return std::nullopt;
    std::vector<std::string> codes;
    // Without a decoder the list stays empty and ends in the same error as an image without a
    // code. Only the first code counts, even if a later one is an address.
    if (m_decoder)
        codes = m_decoder->decode(image->bytes);
    if (codes.empty() || !StringExtension::isUrl(codes.front()))
        throw AppError(appLocalizations().pleaseUploadValidQrcode());
    co_return codes.front();
}
