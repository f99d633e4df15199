// Two running applications in one process, each on a home of its own: each has its own core
// channel, core client, core events, controller and global state, and neither sees the other's.
#include <gtest/gtest.h>

#include <algorithm>

#include "controller/global_state.h"
#include "core/core_event_hub.h"
#include "e2e_support.h"
#include "harness.h"
#include "common/secure_store.h"
#include "models/core_messages.h"
#include "request/helper_ping.h"
#include "request/request.h"
#include "screen_services/screen_services.h"

namespace {

std::string oneLineSubscription()
{
    return "proxies:\n"
           "  - {name: hk, type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: x}\n"
           "proxy-groups:\n"
           "  - {name: Lines, type: select, proxies: [hk]}\n"
           "rules:\n"
           "  - MATCH,Lines\n";
}

bool containerLogged(state::ProviderContainer &container, const std::string &payload)
{
    container.flush();
    const auto logs = container.read(logsProvider).list();
    return std::any_of(logs.begin(), logs.end(), [&](const Log &log) { return log.payload == payload; });
}

} // namespace

TEST(TwoApplications, EachHasItsOwnCoreChannelControllerAndCoreEvents)
{
    // Where each application's screens show its notices.
    RecordingScreenHost firstScreen;
    RecordingScreenHost secondScreen;
    Harness h;
    // The second application: its own files, loaded before the first.
    QTemporaryDir secondRoot;
    AppPath secondPaths(std::make_shared<HarnessPathPlatform>(secondRoot.path(), harnessBinDir()));
    InMemorySecureStore secondSecrets;
    AppServices::Options secondOptions{&secondPaths, nullptr, {}};
    secondOptions.secureStore = &secondSecrets;
    auto second = std::make_unique<AppServices>(std::move(secondOptions));
    // The file locations, the preference store, the database, the debouncer, the HTTP layer, the
    // helper's ping, the secrets' store and the global state are still installed process-wide by
    // the last one built; the first runs on its own again.
    setAppPath(&h.app().paths());
    setPreferences(&h.app().preferences());
    setDatabase(&h.app().database());
    setDebouncer(&h.app().debouncer());
    setRequest(&h.app().request());
    setHelperPing(&h.app().helperPing());
    setSecureStore(&h.app().secureStore());
    setGlobalState(&h.app().global());
    h.drive(second->load());

    h.seedProfile(h.serveSubscription("/sub", oneLineSubscription()));
    h.boot();

    // The first one's core connected through its own channel; the second's has none.
    ASSERT_TRUE(h.coreAlive());
    EXPECT_TRUE(h.app().coreClient().isCompleted());
    EXPECT_FALSE(second->coreClient().isCompleted());
    EXPECT_EQ(second->coreChannel().ownedProcessId(), 0);
    EXPECT_NE(&second->coreChannel(), &h.app().coreChannel());
    EXPECT_TRUE(h.controller().isAttached());
    EXPECT_FALSE(second->controller().isAttached());

    // Each has its own HTTP layer, going through its own local proxy, and its own secrets.
    EXPECT_NE(&second->request(), &h.app().request());
    ASSERT_TRUE(h.app().request().overrides());
    ASSERT_TRUE(second->request().overrides());
    EXPECT_NE(second->request().overrides(), h.app().request().overrides());
    EXPECT_NE(&second->helperPing(), &h.app().helperPing());
    EXPECT_EQ(&second->secureStore(), &secondSecrets);
    EXPECT_NE(&h.app().secureStore(), &secondSecrets);

    // What the screens of each are handed is that application's.
    const ScreenServices firstScreens = h.app().screenServices();
    const ScreenServices secondScreens = second->screenServices();
    EXPECT_EQ(firstScreens.core, &h.app().coreClient());
    EXPECT_EQ(secondScreens.core, &second->coreClient());
    EXPECT_EQ(firstScreens.controller, &h.controller());
    EXPECT_EQ(secondScreens.controller, &second->controller());
    EXPECT_EQ(&firstScreens.startDebouncer(), &h.app().debouncer());
    EXPECT_EQ(&secondScreens.startDebouncer(), &second->debouncer());
    EXPECT_NE(&firstScreens.startDebouncer(), &secondScreens.startDebouncer());

    // Each has its own global state: what the controller and the screens of one tell goes to that
    // one's screens only.
    EXPECT_NE(&second->global(), &h.app().global());
    h.app().global().setScreenHost(&firstScreen);
    second->global().setScreenHost(&secondScreen);
    firstScreens.tell("first screens");
    secondScreens.tell("second screens");
    h.controller().global().showNotifier("first controller");
    second->controller().global().showNotifier("second controller");
    EXPECT_EQ(firstScreen.notices, (std::vector<std::string>{"first screens", "first controller"}));
    EXPECT_EQ(secondScreen.notices, (std::vector<std::string>{"second screens", "second controller"}));

    // A core event reaches only the application whose core it came from.
    second->coreEvents().sendEvent(CoreEvent{CoreEventType::log, Json{{"LogLevel", "info"}, {"Payload", "to the second"}}});
    h.app().coreEvents().sendEvent(CoreEvent{CoreEventType::log, Json{{"LogLevel", "info"}, {"Payload", "to the first"}}});
    ASSERT_TRUE(h.until([&] { return containerLogged(second->container(), "to the second") && containerLogged(h.container(), "to the first"); }));
    EXPECT_FALSE(containerLogged(h.container(), "to the second"));
    EXPECT_FALSE(containerLogged(second->container(), "to the first"));

    h.exit();
    EXPECT_FALSE(h.coreAlive());
    second.reset();
}
