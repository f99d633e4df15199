// Rewriting the current profile's proxy servers from the operator's map, checking whether the
// profile already uses it, restoring it from its subscription, and the pause after the user adds or
// refreshes subscriptions by hand.
//
// Every YAML pass over the document (the rewrite, the effect check, the changed names) runs on a
// background worker with copies of its inputs: a profile holds thousands of proxies and these
// run every few seconds while the user works.
#include "ddns_replacer.h"

#include <QFileInfo>

#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"
#include "common/app_path.h"
#include "common/background.h"
#include "common/common_print.h"
#include "common/string_extension.h"
#include "ddns/ddns_log.h"
#include "profile/profile_storage.h"
#include "profile/proxy_server_rewrite.h"

namespace {

// Puts the operator's addresses into the current profile and stores the result only once the core
// has accepted it. The main path first sets the status through the effect check, then sends a
// RewriteInput by value to rewriteDocument on a worker and takes the RewriteOutput back on the
// event loop, where the working maps, the file, the delays and the status are updated. A stored
// change to the profile still in use ends in a delayed re-apply and a silent latency test. Manual
// subscription work sets a deadline that holds rewrites back and arms one timer for the rewrite
// after it. The coroutines use the replacer's members after each wait, so it has to outlive them.
struct RewriteInput
{
    std::string text;
    TextMap map;
    DdnsWorkingMaps working;
    std::vector<std::string> protocols;
    bool forceRotatePool = false;
    std::optional<std::set<std::string>> targets;
};

// Which fields are filled depends on same: effective is worked out only for an unchanged text,
// validationText and changedNames only for a changed one.
struct RewriteOutput
{
    std::string text;
    // A second copy of a changed text for the validation, which consumes its own: made here, since
    // copying a document of thousands of proxies on the event loop is itself a stall.
    std::string validationText;
    bool same = false;
    // Whether the unchanged document already uses map addresses.
    bool effective = false;
    std::set<std::string> changedNames;
    DdnsWorkingMaps working;
};

// Owns its input, so it touches neither the replacer nor the storage while the event loop goes on.
// The working maps go through the rewrite and back out in the result, for the caller to put into
// the storage.
RewriteOutput rewriteDocument(RewriteInput in)
{
    RewriteOutput out;
    auto rewrite = ProxyServerRewrite::applyDdnsDomainMapReportingChanges(
        in.text, in.map, in.working.assignedHosts, in.working.bindings, in.working.positions, in.protocols,
        in.forceRotatePool, in.targets);
    out.text = std::move(rewrite.text);
    // The whole text decides whether anything changed, not the list of names. in.text must stay
    // unmoved up to here and through the effect check below.
    out.same = out.text == in.text;
    if (out.same)
        out.effective = ProxyServerRewrite::hasEffectiveDdnsProxyServer(in.text, in.map, in.protocols);
    else {
        out.validationText = out.text;
        out.changedNames = std::set<std::string>(std::make_move_iterator(rewrite.changedNames.begin()),
                                                 std::make_move_iterator(rewrite.changedNames.end()));
    }
    out.working = std::move(in.working);
    return out;
}

// Takes copies and moves them into the worker's closure, so the storage may change its map while
// the check still reads the old one.
QCoro::Task<bool> effectiveInBackground(std::string text, TextMap map, std::vector<std::string> protocols)
{
    auto check = runInBackground([text = std::move(text), map = std::move(map), protocols = std::move(protocols)] {
        return ProxyServerRewrite::hasEffectiveDdnsProxyServer(text, map, protocols);
    });
    co_return co_await std::move(check);
}

// The source of a replacer nobody handed one: no map ever arrives. It holds nothing, so every
// such replacer shares the one instance.
class NoDdnsMapSource final : public DdnsMapSource
{
public:
    QCoro::Task<bool> refreshDdnsDomainMap() override { co_return false; }
    bool ddnsFetchSucceeded() const override { return false; }
    QCoro::Task<bool> clearDdnsState() override { co_return false; }
};

// The static is built on first use and lives until the program ends, so the pointer a replacer
// keeps to it stays valid.
DdnsMapSource &noMapSource()
{
    static NoDdnsMapSource source;
    return source;
}

} // namespace

// m_mapSource is read from m_deps, not from the parameter, which is already moved from by then.
// This needs m_deps declared before m_mapSource in the class.
DdnsReplacer::DdnsReplacer(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_mapSource(m_deps.mapSource ? m_deps.mapSource : &noMapSource())
{
}

// Both timer callbacks capture this, so neither may fire once the replacer is gone.
DdnsReplacer::~DdnsReplacer()
{
    m_manualReplaceTimer.cancel();
    m_silentDelayTestTimer.cancel();
}

DdnsDetectionStatus DdnsReplacer::status() const
{
    return m_deps.status->ddnsDetectionStatus();
}

// Also the null check for the storage: the methods below dereference it only after this returned
// true.
bool DdnsReplacer::featureEnabled() const
{
    return m_deps.cloudVersionStorage && m_deps.cloudVersionStorage->ddnsFeatureEnabled();
}

void DdnsReplacer::setStatus(DdnsDetectionStatus status, const char *text)
{
    m_deps.status->setDdnsDetection(status, text);
}

// Tests the preconditions from the cheapest to the dearest and stops at the first that fails,
// leaving a status that tells which one it was. With the feature off the status stays as it is.
// True comes only from the check of the file's text.
QCoro::Task<bool> DdnsReplacer::verifyCurrentProfileDdnsEffective()
{
    if (!featureEnabled())
        co_return false;
    if (!m_mapSource->ddnsFetchSucceeded()) {
        setStatus(DdnsDetectionStatus::failed, FixedText::ddnsRequestFailed);
        co_return false;
    }
    const auto &storage = *m_deps.cloudVersionStorage;
    if (storage.ddnsDomainMap.empty()) {
        setStatus(DdnsDetectionStatus::failed, FixedText::ddnsEmptyMap);
        co_return false;
    }
    const auto profile = m_deps.profiles->currentProfile();
    if (!profile) {
        setStatus(DdnsDetectionStatus::checking, FixedText::ddnsWaitingProfile);
        co_return false;
    }
    const QString path = co_await m_deps.paths->getProfilePath(QString::number(profile->id));
    if (!QFileInfo::exists(path)) {
        setStatus(DdnsDetectionStatus::checking, FixedText::ddnsWaitingFile);
        co_return false;
    }
    auto read = ProfileStorage::readProfile(path);
    std::string text = co_await std::move(read);
    // The map is copied here, after the waits, so the check uses what the storage holds now and
    // not what it held on entry.
    auto check = effectiveInBackground(std::move(text), storage.ddnsDomainMap, storage.replaceNodeDomainProtocols());
    const bool effective = co_await std::move(check);
    if (effective)
        setStatus(DdnsDetectionStatus::success, FixedText::smartDetectionOn);
    else
        setStatus(DdnsDetectionStatus::checking, FixedText::ddnsApplying);
    co_return effective;
}

// The result of the first check is dropped on purpose of control flow: a failed fetch sets the
// failed status but does not stop the rewrite, which goes on with whatever non-empty map the
// storage still holds.
QCoro::Task<void> DdnsReplacer::replaceCurrentProfileByDdnsForTest(bool forceRotatePool,
                                                                   std::optional<std::set<std::string>> targetProxyNames)
{
    if (!featureEnabled())
        co_return;
    auto verify = verifyCurrentProfileDdnsEffective();
    co_await std::move(verify);
    // Asked after the check, so the status is brought up to date during a pause too, and a pause
    // that began while the check waited still counts.
    if (isDdnsReplacePausedForManualSubscription())
        co_return;
    // Read again because the user may have switched profiles during the check. From here on the id
    // is fixed, and path, file and log all belong to it.
    const auto profile = m_deps.profiles->currentProfile();
    if (!profile)
        co_return;
    auto &storage = *m_deps.cloudVersionStorage;
    if (storage.ddnsDomainMap.empty())
        co_return;
    const std::vector<std::string> protocols = storage.replaceNodeDomainProtocols();
    const std::int64_t id = profile->id;
    const QString path = co_await m_deps.paths->getProfilePath(QString::number(id));
    if (!QFileInfo::exists(path)) {
        ddnsLog(" skip, profile file not found: " + path.toStdString());
        co_return;
    }
    auto read = ProfileStorage::readProfile(path);
    std::string before = co_await std::move(read);

    RewriteInput input{std::move(before),
                       storage.ddnsDomainMap,
                       storage.copyDdnsWorkingMaps(),
                       protocols,
                       forceRotatePool,
                       std::move(targetProxyNames)};
    auto rewriting = runInBackground([input = std::move(input)]() mutable { return rewriteDocument(std::move(input)); });
    RewriteOutput out = co_await std::move(rewriting);
    // The working maps follow every rewrite, whatever the core says of the text.
    storage.restoreDdnsWorkingMaps(std::move(out.working));

    // An unchanged document counts as success only with a good last fetch; otherwise the failed
    // status set by the check above stays.
    const bool fetchOk = m_mapSource->ddnsFetchSucceeded();
    if (out.same) {
        if (out.effective && fetchOk)
            setStatus(DdnsDetectionStatus::success, FixedText::smartDetectionOn);
        ddnsLog(" no replacement changes, profile=" + std::to_string(id));
        co_return;
    }

    // Empty means accepted, so every way of failing has to leave some text here.
    std::string refusal;
    try {
        auto validate = m_deps.core->validateConfigWithData(std::move(out.validationText));
        refusal = co_await std::move(validate);
    } catch (...) {
        // A core that cannot be asked has not accepted the text either.
        refusal = describeException(std::current_exception());
        // An exception without a description would otherwise read as acceptance and let the text
        // be written.
        if (refusal.empty())
            refusal = "no answer";
    }
    if (!refusal.empty()) {
        setStatus(DdnsDetectionStatus::failed, FixedText::ddnsValidateFailed);
        ddnsLog(" validate failed: " + refusal);
        co_return;
    }

    // Reached only with an accepted text; a refused one leaves the stored document as it was.
    auto write = ProfileStorage::writeProfile(path, std::move(out.text));
    co_await std::move(write);

    std::set<std::string> changed = std::move(out.changedNames);
    // The delays kept under these names were measured before their proxies were rewritten.
    m_deps.proxies->removeDelayNames(changed);
    // Reads the file just written, so the status follows the stored document and not the one
    // checked at the start.
    if (!changed.empty() && m_mapSource->ddnsFetchSucceeded()) {
        auto again = verifyCurrentProfileDdnsEffective();
        co_await std::move(again);
    }
    ddnsLog(" profile rewritten with ddns map, profile=" + std::to_string(id));
    // The user may have switched profiles during the waits. The file of the old one is written all
    // the same, but re-applying and testing would then hit the wrong profile.
    if (m_deps.profiles->currentProfileId() == id) {
        m_deps.reapplyProfile(kDdnsReapplyDelay);
        _triggerSilentDelayTestAfterDdnsReplace(std::move(changed), id);
    }
}

// Does nothing for a profile whose address is blank, as there is no subscription to download.
QCoro::Task<void> DdnsReplacer::forceUpdateCurrentProfileFromSubscriptionForTest()
{
    const auto profile = m_deps.profiles->currentProfile();
    if (!profile || StringExtension::trimSpaces(profile->url).empty())
        co_return;
    const std::string id = std::to_string(profile->id);
    ddnsLog(" forceUpdate start, profile=" + id);
    std::string error;
    try {
        auto update = m_deps.updateProfile(*profile);
        co_await std::move(update);
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (error.empty())
        ddnsLog(" forceUpdate done, profile=" + id);
    else
        ddnsLog(" forceUpdate error: " + error);
}

// The deadline itself is already outside the pause, and a passed deadline may stay set without
// effect.
bool DdnsReplacer::isDdnsReplacePausedForManualSubscription() const
{
    return m_replacePausedUntil && scheduler().monotonicMs() < *m_replacePausedUntil;
}

// Each call moves the deadline and replaces the timer. With the defaults and a clock at 100000,
// rewrites are held back until 160000 and the timer fires at 161000, one second clear of the
// pause. A retryAfter shorter than the pause would refresh the map, but the rewrite would stop at
// the pause check.
void DdnsReplacer::_scheduleManualSubscriptionLikeDdnsPauseWindow(Millis retryAfter)
{
    m_replacePausedUntil = scheduler().monotonicMs() + kDdnsManualPause.count();
    _scheduleManualSubscriptionLikeDdnsReplace(retryAfter);
}

void DdnsReplacer::_scheduleManualSubscriptionLikeDdnsReplace(Millis delay)
{
    m_manualReplaceTimer.cancel();
    m_manualReplaceTimer = scheduler().singleShot(delay, [this] {
        // The replacer is passed as a parameter because parameters are copied into the coroutine's
        // frame, while a capture would die with this lambda at the first wait.
        auto run = [](DdnsReplacer *self) -> QCoro::Task<void> {
            try {
                if (!self->m_deps.isAttached())
                    co_return;
                auto refresh = self->m_mapSource->refreshDdnsDomainMap();
                co_await std::move(refresh);
                // Asked after the refresh, since the feature may have been switched off while it
                // ran.
                if (self->featureEnabled()) {
                    auto replace = self->replaceCurrentProfileByDdnsForTest();
                    co_await std::move(replace);
                }
            } catch (...) {
                ddnsLog(" manual replace error: " + describeException(std::current_exception()));
            }
        };
        // Nobody awaits this task, so the catch above is the only place where its errors surface.
        auto running = run(this);
        (void)running;
    });
}
