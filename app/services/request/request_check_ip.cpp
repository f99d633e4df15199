// The public-address check of Request: every service at once, the first useful answer wins.
#include "request/request.h"

#include <memory>
#include <vector>

#include "common/common_print.h"

namespace {

// Held by shared_ptr, because slower asks still use it after checkIp has returned.
struct IpCheckState
{
    Completer<Result<IpInfo>> first;
    std::size_t failures = 0;
    std::size_t services = 0;

    void settle(Result<IpInfo> result)
    {
        // Asks that end after the first result also come here; theirs is dropped.
        if (!first.isCompleted())
            first.complete(std::move(result));
    }
};

QCoro::Task<void> askService(HttpClient &client, Request::IpCheckService service, CancelToken token,
                             std::shared_ptr<IpCheckState> state)
{
    bool cancelled = false;
    try {
        HttpRequestOptions options;
        options.cancelToken = token;
        options.totalTimeout = Request::kIpCheckTimeout;
        options.headers.emplace_back("Accept", "application/json");
        const HttpResponse response = co_await client.get(service.url, options);
        if (response.statusCode == 200 && !response.body.isEmpty()) {
            const Json body = Json::parse(response.body.toStdString());
            if (!body.is_null()) {
                // A reader that throws on an unexpected answer ends in the catch below and counts
                // as a failure.
                state->settle(Result<IpInfo>::success(service.reader(body)));
                co_return;
            }
        }
    } catch (const HttpError &error) {
        cancelled = error.kind() == HttpErrorKind::cancel;
    } catch (...) {
    }
    // Reached only without a useful answer. Of seven services, six failures leave the check open
    // and the seventh settles it with no data; a cancellation settles it at once.
    ++state->failures;
    if (cancelled)
        state->settle(Result<IpInfo>::error("cancelled"));
    else if (state->failures >= state->services)
        state->settle(Result<IpInfo>{});
}

} // namespace

QCoro::Task<Result<IpInfo>> Request::checkIp(std::optional<CancelToken> cancelToken)
{
    CancelToken token = cancelToken.value_or(CancelToken());
    // A position the operator gave no address has nobody to ask.
    std::vector<IpCheckService> configured;
    for (const auto &service : ipCheckServices) {
        if (service.url.isValid() && !service.url.isEmpty())
            configured.push_back(service);
    }
    auto state = std::make_shared<IpCheckState>();
    state->services = configured.size();
    // With nobody to ask, nothing would ever complete the future awaited below.
    if (state->services == 0)
        co_return Result<IpInfo>{};
    // The tasks are not awaited, so the requests run side by side.
    for (const auto &service : configured)
        askService(*m_clashDio, service, token, state);
    Result<IpInfo> result = co_await state->first.future();
    // Copies of a token share its state: this stops the remaining asks and leaves the caller's
    // token cancelled, so each check needs a new one.
    token.cancel();
    co_return result;
}
