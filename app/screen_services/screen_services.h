#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/view_records.h"

class AppController;
class CloudRequest;
class CloudToast;
class CloudVersionStorage;
class CoreClient;
class Debouncer;
class DelayTestRunner;
class GlobalState;
class LoginState;
struct PackageInfo;
class QObject;
class QQmlEngine;
namespace state {
class ProviderContainer;
}

// What the screens' view-models use of the running program. The shell hands it to the QML engine
// it builds (attach) and a view-model finds it through its own engine (of), so two engines in one
// process each run their screens on their own services; tests build one over a real container
// and controller and either attach it to their engine, hand it to a view-model's constructor, or
// install it.
struct ScreenServices
{
    state::ProviderContainer *container = nullptr;
    AppController *controller = nullptr;
    // The debouncer of the start and stop presses (the run's); a press throws without one.
    Debouncer *debouncer = nullptr;
    // Asks the user (title, message): true only when confirmed; nothing when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(std::string title, std::string message)> confirm;
    // A short message at the bottom of the window.
    std::function<void(const std::string &text)> notify;
    // What each of several updates had to say (label and message) in one dialog: true only when
    // confirmed; nothing when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(std::vector<UpdatingMessage> messages)> showAllUpdatingMessagesDialog;
    // Opens a web address in the system's browser once the user agreed to leave the application.
    std::function<QCoro::Task<void>(std::string url)> openUrl;
    // The run's sign-in state (the plan loads once per sign-in); the owner outlives the screens.
    LoginState *loginState = nullptr;
    // The cloud pages' notices and loading overlay; none outside the running program.
    CloudToast *cloudToast = nullptr;
    // The run's remote configuration and DDNS map; the owner outlives the screens.
    CloudVersionStorage *cloudVersionStorage = nullptr;
    // The run's cloud client; the owner outlives the screens. None outside the running program.
    CloudRequest *cloudRequest = nullptr;
    // Signs the user out (the root page then shows the sign-in page); none outside the running
    // program.
    std::function<QCoro::Task<void>()> logout;
    // The proxies page's delay tests, on this controller; none outside the running program.
    DelayTestRunner *delayTestRunner = nullptr;
    // The running build's package (its version), read when asked: start-up replaces the fallback
    // with the build's own. None outside the running program.
    const PackageInfo *packageInfo = nullptr;
    // The run's core client, for the calls the screens make themselves (the core's memory, an
    // uploaded provider file); none outside the running program.
    CoreClient *core = nullptr;

    bool ready() const { return container && controller; }
    // Asks, tells, shows update results and opens links on the screens of this global state, as
    // the running program does; it outlives these services.
    void askThrough(GlobalState &global);
    // What confirm answers; nothing when the screens were given no way to ask.
    QCoro::Task<std::optional<bool>> ask(std::string title, std::string message) const;
    // Tells through notify, when the screens were given a way to tell.
    void tell(const std::string &text) const;
    // The running build's version; the fallback's without a package.
    std::string version() const;
    Debouncer &startDebouncer() const;

    // The services of the screens of an object's QML engine (the object may be the engine itself),
    // or the ones a test installed; empty (not ready) when there are none. An object has an engine
    // only once QML has given it its context, which happens after its constructor: a view-model
    // QML creates asks in QQmlParserStatus::classBegin or later, never in its constructor.
    static ScreenServices of(const QObject *object);
    // The shell: the services of the screens of this engine, asked for afresh at each look-up (the
    // running program loads after the engine is built and its services go before the engine).
    // They stay with the engine until it goes.
    static void attach(QQmlEngine &engine, std::function<ScreenServices()> source);
    // Tests: the services every view-model created afterwards takes (nullopt restores).
    static void install(std::optional<ScreenServices> services);
    // Tests that run the whole application without a window (the end-to-end harness): its
    // services as they are at each look-up (null restores).
    static void installSource(std::function<ScreenServices()> source);
};

// A screen's cloud client: without one (outside the running program) a call fails with an
// AppError, which the pages show as they show any failed cloud call.
CloudRequest &screenCloud(CloudRequest *cloud);
