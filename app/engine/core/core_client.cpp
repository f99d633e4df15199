/*
 * Turns typed application calls into requests to the proxy core and converts its answers into
 * records. Calls that need no conversion pass on the task of m_interface, while the others await
 * the answer and decode it. Where JSON text is parsed here, the request is awaited outside the try
 * block: a failing request throws to the caller, but an unreadable answer is logged and replaced
 * by a default. Commands with no waiting caller are detached through observeCoreCall, which logs
 * their exceptions. File writes and the building of proxy groups run on a worker.
 */
#include "core_client.h"

#include "common/background.h"

#include <charconv>

#include "common/app_path.h"
#include "common/common_print.h"
#include "common/private_file_removal.h"
#include "common/private_files.h"
#include "common/string_extension.h"
#include "core/geo_data.h"
#include "core/group_building.h"

namespace {
Traffic zeroTraffic()
{
    return Traffic{};
}

// Both parameters are taken by value because the coroutine outlives its caller. A lambda that is
// itself a coroutine reads its captures from the closure object, so `call` must stay in this frame
// until the await ends.
QCoro::Task<void> runObserved(std::function<QCoro::Task<void>()> call, std::string name)
{
    try {
        co_await call();
    } catch (...) {
        commonPrint().log("Core " + name + " failed: " + describeException(std::current_exception()));
    }
}
} // namespace

CoreClient::CoreClient(CoreChannel &service) : m_interface(service) {}

bool CoreClient::isCompleted() const
{
    return m_interface.isAttached();
}

QCoro::Task<std::string> CoreClient::preload()
{
    return m_interface.preload();
}

QCoro::Task<void> CoreClient::shutdown(bool waitForSocketClose)
{
    co_await m_interface.shutdown(waitForSocketClose);
}

void CoreClient::killStartedCores()
{
    m_interface.killStartedCores();
}

QCoro::Task<void> CoreClient::destroy()
{
    co_await m_interface.destroy();
}

// Returns without waiting. The dropped task has already run to its first suspension and continues
// from the event loop, so an exception can only end up in the log, under `name`.
void CoreClient::observeCoreCall(std::function<QCoro::Task<void>()> call, std::string name)
{
    runObserved(std::move(call), std::move(name));
}

QCoro::Task<bool> CoreClient::init(std::int64_t version)
{
    // The geo data step has to finish first: if it throws, the core is never sent its init
    // request.
    co_await GeoData::initGeo();
    const QString home = co_await appPath().homeDirPath();
    const InitParams params{home.toStdString(), version};
    co_return co_await m_interface.init(params);
}

QCoro::Task<bool> CoreClient::isInit()
{
    return m_interface.isInit();
}

QCoro::Task<void> CoreClient::requestGc()
{
    co_await m_interface.forceGc();
}

QCoro::Task<void> CoreClient::crash()
{
    co_await m_interface.crash();
}

QCoro::Task<std::string> CoreClient::validateConfigWithData(std::string text)
{
    // The text may be a whole subscription: a private 0600 file that never outlives the call.
    const QString folder = co_await appPath().tempPath();
    // Written and flushed on a worker, which also frees the text.
    auto writing = runInBackground([folder, owned = std::move(text)] {
        // fromRawData wraps the bytes without copying them, so they must outlive the write;
        // `owned` lives in the closure and guarantees that.
        return PrivateFiles::writeNewTempFile(folder, QStringLiteral("temp"), QStringLiteral(".yaml"),
                                              QByteArray::fromRawData(owned.data(), qsizetype(owned.size())));
    });
    const QString path = co_await std::move(writing);
    std::string answer;
    std::exception_ptr error;
    try {
        answer = co_await m_interface.validateConfig(path);
    } catch (...) {
        // A catch handler may not contain co_await, so the error is kept, the file removed, and
        // the error rethrown afterwards. Rethrowing here would leave the configuration on disk.
        error = std::current_exception();
    }
    auto removing = PrivateFiles::removeInBackground(path);
    co_await std::move(removing);
    if (error)
        std::rethrow_exception(error);
    co_return answer;
}

QCoro::Task<std::string> CoreClient::updateConfig(UpdateParams params)
{
    return m_interface.updateConfig(std::move(params));
}

// Throws AppError with the core's message when the request fails, and also when the answer is not
// an object, so a caller always receives an object.
QCoro::Task<Json> CoreClient::getConfigOfPlainFile(QString path)
{
    auto asking = m_interface.getConfig(path);
    Result<Json> result = co_await std::move(asking);
    if (!result.isSuccess())
        throw AppError(result.message);
    if (!result.data || !result.data->is_object())
        throw AppError("The core's configuration answer is not an object");
    // The kernel names its rule list "rule"; the application reads "rules", last. The members are
    // moved into an object of the right size: inserting into the answer would reallocate it, and
    // reallocating an ordered object copies every member.
    Json &answer = *result.data;
    Json config = Json::object();
    auto &members = config.get_ref<Json::object_t &>();
    // One more than the answer holds: with neither "rule" nor "rules" present, all n members are
    // moved and "rules" is still appended.
    members.reserve(answer.size() + 1);
    Json rules;
    for (auto &[key, value] : answer.get_ref<Json::object_t &>()) {
        // {"port":1,"rules":[B],"rule":[A]} becomes {"port":1,"rules":[A]}: a "rules" member of
        // the answer is dropped, so the key cannot occur twice. Without "rule", the appended
        // "rules" is null.
        if (key == "rule")
            rules = std::move(value);
        else if (key != "rules")
            members.emplace_back(key, std::move(value));
    }
    members.emplace_back("rules", std::move(rules));
    co_return config;
}

QCoro::Task<ProxiesData> CoreClient::getProxies()
{
    const Json answer = co_await m_interface.getProxies();
    // Converts in place rather than on a worker, unlike getProxiesGroups.
    co_return fromJson<ProxiesData>(answer);
}

QCoro::Task<std::vector<Group>> CoreClient::getProxiesGroups(std::string defaultTestUrl, DelayMap delayMap,
                                                                 SelectedMap selectedMap, ProxiesSortType sortType)
{
    auto asking = m_interface.getProxies();
    Json answer = co_await std::move(asking);
    ComputeGroupsState state;
    state.sortType = sortType;
    state.delayMap = std::move(delayMap);
    state.selectedMap = std::move(selectedMap);
    state.defaultTestUrl = std::move(defaultTestUrl);
    // Reading tens of thousands of proxies into records and building the groups take longer than
    // a frame: both on a worker, which also frees the answer.
    auto building = runInBackground([owned = std::move(answer), input = std::move(state)]() mutable {
        input.proxiesData = fromJson<ProxiesData>(owned);
        // `input` can be moved from only because the lambda is mutable; otherwise it would be
        // const here.
        return toGroups(std::move(input));
    });
    co_return co_await std::move(building);
}

QCoro::Task<std::string> CoreClient::changeProxy(ChangeProxyParams params)
{
    return m_interface.changeProxy(std::move(params));
}

// An empty answer gives zero traffic without a log line; malformed JSON or a non-object such as
// [1] gives zero and is logged. `what` is kept as a bare pointer, so it must outlive the task, as
// the callers' string literals do.
QCoro::Task<Traffic> CoreClient::readTraffic(std::string answer, const char *what)
{
    if (answer.empty())
        co_return zeroTraffic();
    try {
        const Json json = Json::parse(answer);
        if (!json.is_object())
            throw AppError(std::string(what) + " is not an object");
        co_return fromJson<Traffic>(json);
    } catch (...) {
        // Any text other than exactly "traffic" gets the total traffic label.
        const std::string label = std::string(what) == "traffic" ? "Core traffic" : "Core total traffic";
        commonPrint().log(label + " parse failed: " + describeException(std::current_exception()));
    }
    co_return zeroTraffic();
}

QCoro::Task<Traffic> CoreClient::getTraffic(bool onlyStatisticsProxy)
{
    const std::string answer = co_await m_interface.getTraffic(onlyStatisticsProxy);
    co_return co_await readTraffic(answer, "traffic");
}

QCoro::Task<Traffic> CoreClient::getTotalTraffic(bool onlyStatisticsProxy)
{
    const std::string answer = co_await m_interface.getTotalTraffic(onlyStatisticsProxy);
    co_return co_await readTraffic(answer, "total traffic");
}

QCoro::Task<Delay> CoreClient::getDelay(std::string testUrl, std::string proxyName)
{
    // Both strings are passed on without being moved, since the log line and the failure record
    // below still need them.
    const std::string answer = co_await m_interface.asyncTestDelay(testUrl, proxyName);
    try {
        const Json json = Json::parse(answer);
        if (!json.is_object())
            throw AppError("delay is not an object");
        co_return fromJson<Delay>(json);
    } catch (...) {
        commonPrint().log("Core delay parse failed for " + proxyName + ": " + describeException(std::current_exception()));
    }
    // An empty answer also ends here, because parsing it throws. The value -1 marks the failure,
    // and name and URL tell which test it belongs to.
    Delay failed;
    failed.name = proxyName;
    failed.url = testUrl;
    failed.value = -1;
    co_return failed;
}

QCoro::Task<std::vector<ExternalProvider>> CoreClient::getExternalProviders()
{
    const std::string answer = co_await m_interface.getExternalProviders();
    std::vector<ExternalProvider> providers;
    if (answer.empty())
        co_return providers;
    try {
        const Json list = co_await StringExtension::decodeJson(answer);
        if (!list.is_array())
            throw AppError("external providers are not a list");
        // Entries that are not objects are skipped without a log line.
        for (const Json &item : list)
            if (item.is_object())
                providers.push_back(fromJson<ExternalProvider>(item));
        co_return providers;
    } catch (...) {
        commonPrint().log("External providers parse failed: " + describeException(std::current_exception()));
    }
    // One entry that fails to convert discards the whole list: if the third of three throws, the
    // result is empty, not the first two.
    co_return std::vector<ExternalProvider>();
}

QCoro::Task<std::optional<ExternalProvider>> CoreClient::getExternalProvider(std::string name)
{
    const std::string answer = co_await m_interface.getExternalProvider(std::move(name));
    if (answer.empty())
        co_return std::nullopt;
    try {
        const Json json = Json::parse(answer);
        // Valid JSON of another kind, such as null, falls through to nullopt without being logged.
        if (json.is_object())
            co_return fromJson<ExternalProvider>(json);
    } catch (...) {
        commonPrint().log("External provider parse failed: " + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::string> CoreClient::updateExternalProvider(std::string name)
{
    return m_interface.updateExternalProvider(std::move(name));
}

QCoro::Task<std::string> CoreClient::sideLoadExternalProvider(std::string content, std::string providerName)
{
    // The callee takes the provider name first, the reverse of this method's order. Both are
    // strings, so the compiler would not notice a swap.
    return m_interface.sideLoadExternalProvider(std::move(providerName), std::move(content));
}

QCoro::Task<bool> CoreClient::startListener()
{
    return m_interface.startListener();
}

QCoro::Task<bool> CoreClient::stopListener()
{
    return m_interface.stopListener();
}

QCoro::Task<std::int64_t> CoreClient::getMemory()
{
    const std::string answer = co_await m_interface.getMemory();
    std::int64_t bytes = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), bytes);
    // The number must fill the whole answer: "1048576" gives 1048576, but "12 MB" stops at the
    // space and gives 0, as does a value too large for 64 bits. A caller cannot tell a failure
    // from a real 0.
    if (answer.empty() || error != std::errc() || end != answer.data() + answer.size())
        co_return std::int64_t(0);
    co_return bytes;
}

QCoro::Task<std::string> CoreClient::setupConfig(SetupParams params, std::function<QCoro::Task<void>()> preloadInvoke)
{
    // The task starts running when it is created, so the setup is under way before preloadInvoke
    // is called. The two then overlap: only the setup's result or exception reaches the caller,
    // and preloadInvoke may still be running when this returns.
    auto setup = m_interface.setupConfig(std::move(params));
    if (preloadInvoke)
        observeCoreCall(std::move(preloadInvoke), "preloadInvoke");
    co_return co_await std::move(setup);
}

QCoro::Task<std::string> CoreClient::deleteFile(QString path)
{
    return m_interface.deleteFile(std::move(path));
}

void CoreClient::resetTraffic()
{
    observeCoreCall([this]() { return m_interface.resetTraffic(); }, "resetTraffic");
}

void CoreClient::closeConnections()
{
    // Awaiting inside a void coroutine drops whatever the request returns, which fits it to the
    // callable observeCoreCall expects.
    observeCoreCall([this]() -> QCoro::Task<void> { co_await m_interface.closeConnections(); }, "closeConnections");
}

void CoreClient::resetConnections()
{
    observeCoreCall([this]() -> QCoro::Task<void> { co_await m_interface.resetConnections(); }, "resetConnections");
}

void CoreClient::startLog()
{
    observeCoreCall([this]() { return m_interface.startLog(); }, "startLog");
}

void CoreClient::stopLog()
{
    observeCoreCall([this]() { return m_interface.stopLog(); }, "stopLog");
}
