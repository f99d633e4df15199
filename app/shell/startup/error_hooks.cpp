/*
 * Routes errors that nothing else caught to UncaughtErrors or the ordinary log, and reads the
 * title-bar command line. install() puts both process-wide handlers in place and keeps the earlier
 * ones, which are called after our own recording. Toolkit messages pass through
 * handleToolkitMessage(), where one flag, cleared by controllerAttached(), picks the destination.
 */
#include "error_hooks.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <QtGlobal>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/uncaught_errors.h"

namespace ErrorHooks {

namespace {

// Atomic because Qt calls the message handler on whichever thread logs.
std::atomic<bool> g_toolkitToCrashLog{true};
QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    handleToolkitMessage(static_cast<int>(type), context.category, message.toStdString());
    // The toolkit still presents its errors in its default way (debug output is silenced).
    if (type != QtDebugMsg && type != QtInfoMsg && g_previousHandler)
        g_previousHandler(type, context, message);
}

void onTerminate()
{
    std::string text = "terminate called";
    // Null when terminate was called with no exception in flight; the plain text is then kept.
    if (auto current = std::current_exception())
        text = describeException(current);
    // Written before the earlier handler runs, since a terminate handler is not meant to return.
    UncaughtErrors::write(text);
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

void install()
{
    static std::once_flag once;
    // A second installation would save our own handlers as the previous ones, and each would then
    // call itself without end.
    std::call_once(once, [] {
        g_previousHandler = qInstallMessageHandler(messageHandler);
        g_previousTerminate = std::set_terminate(onTerminate);
    });
}

void controllerAttached()
{
    g_toolkitToCrashLog = false;
}

bool toolkitErrorsReachCrashLog()
{
    return g_toolkitToCrashLog;
}

void handleToolkitMessage(int type, const char *category, const std::string &message)
{
    const auto kind = static_cast<QtMsgType>(type);
    if (kind == QtDebugMsg || kind == QtInfoMsg)
        return;
    // A null, empty or "default" category becomes "qt", so the entry always names a source.
    const std::string where = category && *category && std::string(category) != "default" ? category : "qt";
    if (g_toolkitToCrashLog)
        UncaughtErrors::write(where + ": " + message);
    else
        commonPrint().log("exception: " + where + ": " + message + " stack: ");
}

void runGuarded(QCoro::Task<void> task)
{
    // The task is a parameter, not a capture: parameters live in the coroutine's frame, while the
    // lambda object is gone once this statement ends.
    [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            UncaughtErrors::report(std::current_exception());
        }
    }(std::move(task));
}

std::optional<TitleBarRequest> titleBarRequest(const std::vector<std::string> &arguments)
{
    if (arguments.size() < 2 || arguments[0] != "web_view_title_bar")
        return std::nullopt;
    auto integer = [](const std::string &text) -> std::optional<long long> {
        if (text.empty())
            return std::nullopt;
        std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (i == text.size())
            return std::nullopt;
        // Checked by hand because stoll alone would accept "12abc" as 12; after this only an
        // out-of-range number makes it throw.
        for (std::size_t j = i; j < text.size(); ++j)
            if (text[j] < '0' || text[j] > '9')
                return std::nullopt;
        try {
            return std::stoll(text);
        } catch (...) {
            return std::nullopt;
        }
    };
    auto id = integer(arguments[1]);
    if (!id)
        return std::nullopt;
    TitleBarRequest request;
    request.webViewId = *id;
    if (arguments.size() > 2)
        if (auto inset = integer(arguments[2]))
            request.topInset = static_cast<int>(*inset);
    return request;
}

std::size_t titleBarWordCount(const std::vector<std::string> &arguments)
{
    if (arguments.empty() || arguments[0] != "web_view_title_bar" || titleBarRequest(arguments))
        return 0;
    std::size_t count = 1;
    // With "abc" and "5" after the mode word the count is 3; with "--headless" next it stays 1.
    while (count < 3 && count < arguments.size() && arguments[count].rfind("-", 0) != 0)
        ++count;
    return count;
}

} // namespace ErrorHooks
