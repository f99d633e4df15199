#include "core/request_helper_service_client.h"
#include "core_fixture.h"
#include "plugins/recording_system.h"
#include "request/request.h"

namespace {

TEST_F(CoreChannelTest, HelperChosenBySystemButUnreachableFailsTheStart)
{
    RecordingSystem system;
    system.admin = true;
    Request request;
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close(); // nothing answers there
    request.setHelperBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    CoreChannel::Dependencies deps;
    deps.helper = std::make_shared<RequestHelperServiceClient>(request, [&system] { return &system; });
    makeService(std::move(deps));
    auto preload = service->preload();
    waitUntil([&] { return clock->pendingTimers() > 0 && !system.calls.empty(); }, std::chrono::milliseconds(500));
    clock->advance(Request::kHelperTimeout);
    EXPECT_EQ(runTask(std::move(preload)), "Core startup failed: Privileged core helper failed to start the core");
    EXPECT_EQ(system.calls, std::vector<std::string>{"checkIsAdmin"});
    EXPECT_EQ(service->ownedProcessId(), 0) << "no direct start once the helper was chosen";
}

TEST_F(CoreChannelTest, NoHelperMeansADirectStart)
{
    RecordingSystem system;
    system.admin = false;
    Request request;
    CoreChannel::Dependencies deps;
    deps.helper = std::make_shared<RequestHelperServiceClient>(request, [&system] { return &system; });
    makeService(std::move(deps));
    EXPECT_EQ(runTask(service->preload()), "");
    EXPECT_GT(service->ownedProcessId(), 0);
}

} // namespace
