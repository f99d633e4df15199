// The DDNS node-domain map: fetch, canonical storage, change records and the test accounts' debug
// report. The decoding itself is DdnsDomainMap (pure functions on the body).
#include "cloud_remote_config.h"

#include <QGuiApplication>
#include <QScreen>

#include "cloud/cloud_transport.h"
#include "cloud/login_state.h"
#include "common/background.h"
#include "common/common_print.h"
#include "common/operator_settings.h"
#include "common/preferences.h"
#include "controller/global_state.h"
#include "common/string_extension.h"
#include "l10n/fixed_texts.h"

namespace {

using StringExtension::trimAsciiWhitespace;

constexpr const char *kLogPrefix = "[DDNS_TEST]";

// A refused candidate for a log line: printable ASCII only, cut short.
std::string printable(const std::string &text)
{
    std::string out;
    for (char c : text.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    return out;
}

Json mapJson(const TextMap &map)
{
    Json json = Json::object();
    for (const auto &[key, value] : map)
        json[key] = value;
    return json;
}

// What the worker hands back to the event loop. When parsed is empty, the other fields keep their
// defaults.
struct FetchedMap
{
    std::optional<TextMap> parsed;
    DdnsDomainMap::Canonical canonical;
    // The stored map in canonical form, to compare with.
    TextMap previous;
    // The canonical map as the settings keep it.
    std::string stored;
};

// Works on its arguments alone and touches no member, which is what lets it run off the event
// loop.
FetchedMap decodeFetchedMap(const QByteArray &body, const std::string &key, const TextMap &previous)
{
    FetchedMap out;
    out.parsed = DdnsDomainMap::parsePayload(std::string_view(body.constData(), static_cast<std::size_t>(body.size())), key);
    if (!out.parsed)
        return out;
    // The old map goes through the same canonical form as the new one, so a mere difference in
    // spelling does not count as a change.
    out.previous = DdnsDomainMap::canonicalize(previous).map;
    out.canonical = DdnsDomainMap::canonicalize(*out.parsed);
    // Stays empty for an empty map; the caller does not write it then.
    if (!out.canonical.map.empty())
        out.stored = mapJson(out.canonical.map).dump();
    return out;
}

} // namespace

// The remote document's address wins over the operator settings. One that is blank after trimming,
// such as "  ", counts as not set.
std::string CloudRemoteConfig::_resolveDdnsDomainsUrl() const
{
    if (const auto *data = versionStorage().data(); data && data->ddnsDomainsUrl) {
        const std::string configured = trimAsciiWhitespace(*data->ddnsDomainsUrl);
        if (!configured.empty())
            return configured;
    }
    return operatorSettings().string("ddnsDomainsUrl");
}

// Makes sure a configuration document is there before the feature switch and the address are read.
// Callers that arrive during a load share it.
QCoro::Task<void> CloudRemoteConfig::_ensureDdnsDomainsConfigLoaded()
{
    if (versionStorage().model)
        co_return;
    if (_ddnsConfigLoad) {
        // Copied out of the slot, because the running load resets the slot while this caller is
        // suspended.
        const Future<void> pending = *_ddnsConfigLoad;
        co_await pending;
        co_return;
    }
    Completer<void> load;
    const Future<void> mine = load.future();
    // Set before the first await, so a call that comes in while the load is suspended finds it and
    // starts no second one.
    _ddnsConfigLoad = mine;
    std::exception_ptr failure;
    try {
        // CloudRequest makes fetchAndKeepVersion the transport's configuration source, and that is
        // what fills the storage's model.
        auto refresh = m_transport.refreshBaseUrl();
        co_await std::move(refresh);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only one load runs at a time, so the slot still holds this one.
    _ddnsConfigLoad.reset();
    // The slot is emptied before the waiters are told, so one that resumes at once cannot find a
    // finished load in it.
    if (failure)
        load.completeError(failure);
    else
        load.complete();
    // The caller that started the load gets the error too, not only those that joined it.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> CloudRemoteConfig::refreshDdnsDomainMap()
{
    auto run = _getNodedetail();
    co_return co_await std::move(run);
}

// Loads the configuration, fetches, decodes on a worker, compares with the kept map, then replaces
// it. The result tells whether the profile must be rewritten; lastDdnsFetchSucceeded tells
// separately whether the request was answered.
QCoro::Task<bool> CloudRemoteConfig::_getNodedetail()
{
    bool result = false;
    try {
        auto ensure = _ensureDdnsDomainsConfigLoaded();
        co_await std::move(ensure);
        if (!versionStorage().ddnsFeatureEnabled()) {
            lastDdnsFetchSucceeded = false;
            auto clear = clearDdnsState();
            co_await std::move(clear);
            // False even if clearDdnsState did forget something, unlike the branch for an answer
            // without a map.
            co_return false;
        }
        // Resolved only after the configuration is loaded, since the document may bring its own
        // address.
        const QUrl address(QString::fromStdString(_resolveDdnsDomainsUrl()));
        CloudTransport::Send send = [this, address]() -> QCoro::Task<HttpResponse> {
            auto pending = m_transport._sendDirect(m_transport.baseRequest("GET", address));
            co_return co_await std::move(pending);
        };
        auto request = m_transport._safeRequest(send);
        const HttpResponse response = co_await std::move(request);
        // Decoding, both canonical forms and the stored text run on a worker: a map of thousands
        // of domains held the event loop for several frames.
        auto decoding = runInBackground([body = response.body, key = operatorSettings().string("ddnsKey"),
                                         previous = versionStorage().ddnsDomainMap] {
            // The body, the key and the old map are captured as copies, so the worker shares
            // nothing with a storage that may change on the event loop meanwhile.
            return decodeFetchedMap(body, key, previous);
        });
        FetchedMap fetched = co_await std::move(decoding);
        // Set before the content is looked at: an answer without a readable map still counts as a
        // successful fetch.
        lastDdnsFetchSucceeded = true;
        if (!fetched.parsed) {
            commonPrint().log(std::string(kLogPrefix) + " ddns map empty in answer, clearing state");
            auto clear = clearDdnsState();
            // True when there was state to forget, as the profile may still be built on it.
            result = co_await std::move(clear);
            co_return result;
        }
        auto &storage = versionStorage();
        for (const auto &[domain, candidate] : fetched.canonical.dropped)
            commonPrint().log(std::string(kLogPrefix) + " dropped unusable candidate of " + printable(domain) + ": " +
                              printable(candidate));
        // Both names refer into fetched, and newMap's target is moved away further down. The
        // comparison, the change records and filled must all come before that move.
        const TextMap &oldMap = fetched.previous;
        const TextMap &newMap = fetched.canonical.map;
        // Either reason is enough, so the result can be true although the old and new maps have
        // the same entries.
        result = DdnsDomainMap::hasAssignedIpOutsideGoodPool(newMap, storage.ddnsNodeAssignedHosts,
                                                             storage.ddnsNodeDomainBindings) ||
                 !DdnsDomainMap::sameEntries(oldMap, newMap);
        if (result)
            _recordDdnsMapChanges(oldMap, newMap);
        const bool filled = !newMap.empty();
        // The map in memory is replaced even by an empty one; only a filled map is written to the
        // preferences.
        storage.ddnsDomainMap = std::move(fetched.canonical.map);
        if (filled) {
            if (auto store = co_await preferences().getInstance())
                store->setString("ddns_domain_map", fetched.stored);
        }
    } catch (...) {
        // A failure after the answer came, in decoding or storing, also turns the flag back to
        // false. Nothing is thrown to the caller.
        lastDdnsFetchSucceeded = false;
        commonPrint().log(std::string(kLogPrefix) + " ddns map request failed: " +
                          describeException(std::current_exception()));
        result = false;
    }
    co_return result;
}

void CloudRemoteConfig::_recordDdnsMapChanges(const TextMap &oldMap, const TextMap &newMap)
{
    const auto changes = DdnsDomainMap::changesBetween(oldMap, newMap);
    auto &stored = versionStorage().ddnsMapChanges;
    // Cleared first, so the records describe the latest change only and do not pile up over
    // several refreshes.
    stored.clear();
    for (const auto &change : changes)
        stored[change.domain] = {{"old", change.oldValue}, {"new", change.newValue}};
    _showDdnsMapChangedDebugDialog(changes, newMap.size());
}

std::optional<std::string> CloudRemoteConfig::ddnsDebugText() const
{
    if (!_ddnsDebugDialogOpen || !_ddnsDebugText)
        return std::nullopt;
    return _ddnsDebugText->text().toStdString();
}

void CloudRemoteConfig::_showDdnsMapChangedDebugDialog(const std::vector<DdnsDomainMap::Change> &changes,
                                                  std::size_t entryCount)
{
    try {
        if (!m_loginState || !isCloudTestAccount(*m_loginState) || changes.empty())
            return;
        GlobalState *global = m_global;
        ScreenHost *host = global ? global->screenHost() : nullptr;
        // Returns before the time is noted, so the interval in the report runs between changes
        // that had a screen to show them.
        if (!host || !host->hasMountedContext())
            return;
        const qint64 now = scheduler().monotonicMs();
        std::optional<std::chrono::milliseconds> interval;
        // The first report has no interval. After one at 10000 ms, a change at 70000 ms gives
        // 60000 ms.
        if (_lastDdnsMapChangeAt)
            interval = std::chrono::milliseconds(now - *_lastDdnsMapChangeAt);
        _lastDdnsMapChangeAt = now;
        const QString text =
            QString::fromStdString(DdnsDomainMap::formatChangedDebugText(changes, entryCount, interval));
        // A dialog that is still open gets the new text in place; no second one is stacked on it.
        if (_ddnsDebugDialogOpen && _ddnsDebugText) {
            _ddnsDebugText->setText(text);
            return;
        }
        auto observable = std::make_shared<DdnsDebugText>(text);
        _ddnsDebugText = observable;
        _ddnsDebugDialogOpen = true;
        // Used when there is no primary screen. The box is then 720 wide, as 0.86 * 1280 = 1100.8
        // is over the cap, and 496 high, as 0.62 * 800 is below 560.
        QSizeF screen(1280, 800);
        if (auto *primary = QGuiApplication::primaryScreen())
            screen = primary->size();
        CommonDialogRequest request;
        request.component = kDdnsDebugDialog;
        // textSource is a bare pointer; the shared pointer passed to the coroutine below keeps the
        // text alive until the dialog is done.
        request.properties = {
            {"title", QStringLiteral("[DDNS_TEST] ddns map changed")},
            {"textSource", QVariant::fromValue(static_cast<QObject *>(observable.get()))},
            {"boxWidth", std::min(0.86 * screen.width(), 720.0)},
            {"boxHeight", std::min(0.62 * screen.height(), 560.0)},
            {"closeText", QString::fromUtf8(FixedText::closeButton)},
        };
        request.dismissible = true;
        // Takes everything as parameters and captures nothing: parameters are kept in the
        // coroutine's frame, while captures would be gone with this local lambda as soon as the
        // function returns.
        auto show = [](CloudRemoteConfig *self, GlobalState *global, CommonDialogRequest request,
                       std::shared_ptr<DdnsDebugText> observable) -> QCoro::Task<void> {
            try {
                auto shown = global->showCommonDialog(std::move(request));
                co_await std::move(shown);
            } catch (...) {
            }
            // Reset only when the state still belongs to this dialog.
            if (self->_ddnsDebugText == observable) {
                self->_ddnsDebugDialogOpen = false;
                self->_ddnsDebugText.reset();
            }
        };
        // Nobody waits for the dialog, so this object and the global state must outlive it.
        auto running = show(this, global, std::move(request), observable);
        (void)running;
    } catch (...) {
        // The report is a test account's aid: its failures change nothing.
    }
}

QCoro::Task<void> CloudRemoteConfig::fetchDdnsAfterProxyLinesDisplayed()
{
    try {
        if (_ddnsDisplayedFetch) {
            // A copy, since the slot is reset when the running refresh ends.
            const Future<void> pending = *_ddnsDisplayedFetch;
            co_await pending;
            co_return;
        }
        const qint64 now = scheduler().monotonicMs();
        // A refresh started at 1000 ms blocks one at 200000 ms (199000 is under 300000) but not
        // one at 301000 ms. The blocked call returns without waiting.
        if (_ddnsDisplayedFetchTime && now - *_ddnsDisplayedFetchTime < kDdnsDisplayedFetchInterval.count())
            co_return;
        // Counted from the start and before the outcome is known, so a refresh that fails uses up
        // the interval too.
        _ddnsDisplayedFetchTime = now;
        Completer<void> done;
        const Future<void> mine = done.future();
        _ddnsDisplayedFetch = mine;
        auto refresh = refreshDdnsDomainMap();
        co_await std::move(refresh);
        done.complete();
        _ddnsDisplayedFetch.reset();
    } catch (...) {
        commonPrint().log(std::string(kLogPrefix) + " displayed fetch failed: " +
                          describeException(std::current_exception()));
    }
}
