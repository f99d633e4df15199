/*
 * Decides whether the remote configuration offers a newer version, picks the download address for
 * the machine and drives the dialog and the download page. Both entry points run through _prompt:
 * it takes a copy of the stored configuration, refreshes it first on a user's check, and evaluates
 * it against the running version. A start-up check shows a dialog only for an offer, while a
 * user's check opens the page whatever the outcome. The presenter is shared state and has to be
 * set beforehand, otherwise the prompts end without showing a thing.
 */
#include "cloud_version_update.h"

#include <limits>

#include <QRegularExpression>
#include <QSysInfo>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "common/common_print.h"
#include "common/string_extension.h"
#include "controller/global_state.h"
#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"

namespace {

// Borrowed, not owned: nothing here deletes it. Null makes the prompts return early.
CloudVersionUpdatePresenter *g_presenter = nullptr;
// Empty means the architecture is detected; a value, false included, replaces the detection.
std::optional<bool> g_arm64ForTests;

// The operator's wording: the labels and addresses of its downloads name the machine kind, in
// English or Chinese.
const std::vector<std::string> kArmKeywords{"arm64", "aarch64", "apple", "苹果", "m芯片", "m1", "m2", "m3"};
// Matched as substrings of lower-cased text, so a new keyword has to be written in lower case.
const std::vector<std::string> kX64Keywords{"x64", "x86_64", "amd64", "intel", "英特尔", "因特尔"};

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Unicode case folding, not ASCII: the keywords are matched in release notes people write.
std::string lowerUnicode(const std::string &text)
{
    return q(text).toLower().toStdString();
}

using StringExtension::trimUnicodeWhitespaceOrEmpty;

// Trimmed, one leading lower-case "v" removed (an upper-case "V" stays).
std::string withoutV(const std::string &text)
{
    QString t = q(text).trimmed();
    if (t.startsWith(QLatin1Char('v')))
        t.remove(0, 1);
    return t.toStdString();
}

// The last argument is returned even when it is empty, so an empty result means that no candidate
// had a value.
std::string firstNonEmpty(std::initializer_list<const std::string *> candidates, const std::string &last)
{
    for (const auto *c : candidates) {
        if (!c->empty())
            return *c;
    }
    return last;
}

// A missing introduction gives no lines, while an empty one gives a single empty line, because
// split keeps empty parts.
QStringList noteLines(const CloudVersionData *data)
{
    if (!data || !data->versionIntroduction)
        return {};
    return q(*data->versionIntroduction).split(QLatin1Char('\n'));
}

std::string currentVersion()
{
    return globalState().packageInfo.version;
}

} // namespace

// The other platforms go into a list of label and address maps, since a QVariantMap keyed by
// platform would sort them and lose their order.
QVariantMap UpdateDownloadPageArgs::toProperties() const
{
    QVariantList others;
    for (const auto &[name, address] : otherPlatformUrls)
        others.append(QVariantMap{{QStringLiteral("label"), name}, {QStringLiteral("address"), address}});
    return {{QStringLiteral("latestVersion"), latestVersion},   {QStringLiteral("currentVersion"), currentVersion},
            {QStringLiteral("releaseNotes"), releaseNotes},     {QStringLiteral("downloadUrl"), downloadUrl},
            {QStringLiteral("otherPlatformUrls"), others},      {QStringLiteral("alreadyLatest"), alreadyLatest},
            {QStringLiteral("forced"), forced}};
}

// The page arguments are left out here; _showDialog hands them to the presenter separately once
// the dialog was accepted.
QVariantMap UpdateDialogArgs::toProperties() const
{
    return {{QStringLiteral("forced"), forced},
            {QStringLiteral("title"), title},
            {QStringLiteral("versionLine"), versionLine},
            {QStringLiteral("releaseNotes"), releaseNotes},
            {QStringLiteral("address"), address}};
}

void CloudVersionUpdate::setPresenter(CloudVersionUpdatePresenter *presenter)
{
    g_presenter = presenter;
}

void CloudVersionUpdate::setArm64HostForTests(std::optional<bool> arm64)
{
    g_arm64ForTests = arm64;
}

// Takes the leading digits of each dot-separated part: "1.2.3-beta" gives 1, 2, 3 and "1.x.4"
// gives 1, 0, 4. A part without leading digits, or with a number too large for long long, counts
// as 0, so the positions of the later parts do not shift.
std::vector<long long> CloudVersionUpdate::_versionParts(const std::string &text)
{
    std::vector<long long> parts;
    for (const QString &raw : q(text).split(QLatin1Char('.'))) {
        const QString part = raw.trimmed();
        int digits = 0;
        while (digits < part.size() && part[digits] >= QLatin1Char('0') && part[digits] <= QLatin1Char('9'))
            ++digits;
        bool ok = false;
        const long long value = digits ? part.left(digits).toLongLong(&ok) : 0;
        parts.push_back(ok ? value : 0);
    }
    return parts;
}

int CloudVersionUpdate::_compareParts(const std::vector<long long> &a, const std::vector<long long> &b)
{
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        const long long x = i < a.size() ? a[i] : 0;
        const long long y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// With current "v1.2.0" and remote "1.10", the parts 1, 2, 0 and 1, 10 differ at the second place,
// 2 against 10, so the remote is newer. Equal versions and an absent or empty remote are not.
bool CloudVersionUpdate::isRemoteNewer(const std::string &current, const std::optional<std::string> &remote)
{
    if (!remote || remote->empty())
        return false;
    try {
        return _compareParts(_versionParts(withoutV(current)), _versionParts(withoutV(*remote))) < 0;
    } catch (...) {
        return false;
    }
}

// Flag 1 makes an optional offer and flag 2 a forced one; either also needs a newer version. A
// missing or non-numeric flag means no offer.
std::optional<CloudVersionUpdateOffer> CloudVersionUpdate::evaluateOffer(const CloudVersionData *data, const std::string &current)
{
    if (!data || !data->forcedFlag || !data->forcedFlag->is_number())
        return std::nullopt;
    const double raw = data->forcedFlag->get<double>();
    // Converting a double outside the range of long long is undefined, so the value is bounded
    // first. Written as a negated test, it also turns away NaN, for which both comparisons are
    // false.
    if (!(raw > -1e18 && raw < 1e18))
        return std::nullopt;
    // The fraction is cut off, so 2.7 counts as 2 and 0.9 as 0.
    const auto flag = static_cast<long long>(raw);
    if ((flag == 1 || flag == 2) && isRemoteNewer(current, data->version))
        return CloudVersionUpdateOffer{flag == 2, *data};
    return std::nullopt;
}

bool CloudVersionUpdate::_isArm64LikeHost()
{
    if (g_arm64ForTests)
        return *g_arm64ForTests;
    const std::string build = lowerUnicode(QSysInfo::buildCpuArchitecture().toStdString());
    if (_containsAny(build, {"arm64", "aarch64"}))
        return true;
    const std::string variable = lowerUnicode(qEnvironmentVariable("PROCESSOR_ARCHITECTURE").toStdString());
    return _containsAny(variable, {"arm64", "aarch64"});
}

bool CloudVersionUpdate::_containsAny(const std::string &text, const std::vector<std::string> &keywords)
{
    for (const auto &keyword : keywords) {
        if (text.find(keyword) != std::string::npos)
            return true;
    }
    return false;
}

// Strips closing punctuation one character at a time, so "app.dmg)," loses the comma and then the
// bracket. The result can be empty, which the caller checks.
std::string CloudVersionUpdate::_sanitizeUrlToken(const std::string &text)
{
    QString t = q(text).trimmed();
    static const QString trailing = QStringLiteral(")]>,;，；");
    while (!t.isEmpty() && trailing.contains(t.back()))
        t.chop(1);
    return t.toStdString();
}

// Splits one text that may hold several Mac addresses into an arm, an x64 and a fallback entry.
// All three keys are present in the result, empty when nothing matched.
std::map<std::string, std::string> CloudVersionUpdate::_parseMacCombinedUrls(const std::string &text)
{
    // An address runs up to the next white space, so punctuation written directly after it is
    // caught too and has to be stripped afterwards.
    static const QRegularExpression pattern(QStringLiteral("https?://[^\\s]+"), QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> addresses;
    for (auto it = pattern.globalMatch(q(text)); it.hasNext();) {
        const std::string cleaned = _sanitizeUrlToken(it.next().captured(0).toStdString());
        if (!cleaned.empty())
            addresses.push_back(cleaned);
    }
    std::map<std::string, std::string> result{{"arm", ""}, {"x64", ""}, {"fallback", ""}};
    if (addresses.empty())
        return result;
    const QStringList lines = q(text).split(QLatin1Char('\n'));
    std::string arm, x64;
    for (const auto &address : addresses) {
        // The label usually stands beside the address, so the first line containing the address is
        // searched along with it. A line such as "Intel: " followed by the address therefore marks
        // it as x64 even if the address itself names no architecture.
        std::string context = address;
        for (const QString &line : lines) {
            if (line.contains(q(address))) {
                context = line.toStdString();
                break;
            }
        }
        const std::string hay = lowerUnicode(context) + " " + lowerUnicode(address);
        // The arm test comes first and a hit skips the x64 test, so one address does not take both
        // places in this pass. The first match for each kind is kept.
        if (arm.empty() && _containsAny(hay, kArmKeywords)) {
            arm = address;
            continue;
        }
        if (x64.empty() && _containsAny(hay, kX64Keywords))
            x64 = address;
    }
    if (addresses.size() == 2 && (arm.empty() || x64.empty())) {
        const std::string first = lowerUnicode(addresses[0]);
        const std::string second = lowerUnicode(addresses[1]);
        if (arm.empty() && _containsAny(first, kArmKeywords))
            arm = addresses[0];
        if (x64.empty() && _containsAny(first, kX64Keywords))
            x64 = addresses[0];
        if (arm.empty() && _containsAny(second, kArmKeywords))
            arm = addresses[1];
        if (x64.empty() && _containsAny(second, kX64Keywords))
            x64 = addresses[1];
    }
    result["arm"] = arm;
    result["x64"] = x64;
    // A single address serves both kinds: labelled "Intel", it fills x64 and the fallback, so an
    // ARM host gets it as well. With several addresses there is no fallback.
    result["fallback"] = addresses.size() == 1 ? addresses[0] : std::string();
    return result;
}

// The order is the host's own build, the general address, then the other architecture's build. All
// three are trimmed first, so a blank field counts as missing.
std::string CloudVersionUpdate::_pickWindowsDownloadUrl(const CloudVersionData &data)
{
    const std::string a = trimUnicodeWhitespaceOrEmpty(data.updateAddress_windows_arm64);
    const std::string x = trimUnicodeWhitespaceOrEmpty(data.updateAddress_windows_x64);
    const std::string w = trimUnicodeWhitespaceOrEmpty(data.updateAddress_windows);
    if (_isArm64LikeHost())
        return firstNonEmpty({&a, &w}, x);
    return firstNonEmpty({&x, &w}, a);
}

std::string CloudVersionUpdate::_pickMacDownloadUrl(const CloudVersionData &data)
{
    const std::string m = trimUnicodeWhitespaceOrEmpty(data.updateAddress_mac);
    auto parsed = _parseMacCombinedUrls(m);
    const std::string ownArm = trimUnicodeWhitespaceOrEmpty(data.updateAddress_mac_arm64);
    const std::string ownX64 = trimUnicodeWhitespaceOrEmpty(data.updateAddress_mac_x64);
    // The dedicated fields win over what was parsed out of the combined text.
    const std::string arm = !ownArm.empty() ? ownArm : parsed["arm"];
    const std::string x64 = !ownX64.empty() ? ownX64 : parsed["x64"];
    const std::string fallback = trimUnicodeWhitespaceOrEmpty(parsed["fallback"]);
    // The untouched combined text comes before the other architecture, so a text without a
    // recognised address is returned as it stands. The last candidate is reached only when the
    // combined field is blank, and then comes from its dedicated field.
    if (_isArm64LikeHost())
        return firstNonEmpty({&arm, &fallback, &m}, x64);
    return firstNonEmpty({&x64, &fallback, &m}, arm);
}

std::string CloudVersionUpdate::platformDownloadUrl(const CloudVersionData *data)
{
    return data ? _pickWindowsDownloadUrl(*data) : std::string();
}

// A platform without an address keeps its entry with an empty text, so the list has the same three
// entries whenever there is a configuration.
std::vector<std::pair<std::string, std::string>> CloudVersionUpdate::platformDownloadUrls(const CloudVersionData *data)
{
    if (!data)
        return {};
    return {{"Android", data->updateAddress_android.value_or("")},
            {"iOS", data->updateAddress_ios.value_or("")},
            {"macOS", _pickMacDownloadUrl(*data)}};
}

namespace {
std::vector<std::pair<QString, QString>> toQt(const std::vector<std::pair<std::string, std::string>> &list)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto &[name, address] : list)
        out.emplace_back(q(name), q(address));
    return out;
}
} // namespace

// Fills the page arguments along with the dialog's, so accepting the dialog opens a page with the
// same versions, notes and address. Without a remote version the current one stands in as the
// latest.
UpdateDialogArgs CloudVersionUpdate::dialogArgs(const CloudVersionData &data, bool forced, const std::string &current)
{
    UpdateDialogArgs args;
    args.forced = forced;
    args.title = q(forced ? FixedText::updateTitle : FixedText::updateOptionalTitle);
    const std::string latest = data.version ? withoutV(*data.version) : current;
    args.versionLine = q(FixedText::updateLatestLabel + latest + FixedText::updateCurrentLabel + current);
    args.releaseNotes = noteLines(&data);
    args.address = q(_pickWindowsDownloadUrl(data));
    args.page.latestVersion = q(latest);
    args.page.currentVersion = q(current);
    args.page.releaseNotes = args.releaseNotes;
    args.page.downloadUrl = args.address;
    args.page.otherPlatformUrls = toQt(platformDownloadUrls(&data));
    args.page.alreadyLatest = false;
    args.page.forced = forced;
    return args;
}

// Accepts null data: the current version is then shown as the latest, with no notes and no
// addresses. The caller passes in the verdicts on newer and forced, which are not worked out again
// here.
UpdateDownloadPageArgs CloudVersionUpdate::detailPageArgs(const CloudVersionData *data, bool newer, bool forced,
                                                          const std::string &current)
{
    UpdateDownloadPageArgs args;
    args.latestVersion = q(data && data->version ? withoutV(*data->version) : current);
    args.currentVersion = q(current);
    args.releaseNotes = noteLines(data);
    args.downloadUrl = q(platformDownloadUrl(data));
    args.otherPlatformUrls = toQt(platformDownloadUrls(data));
    args.alreadyLatest = !newer;
    args.forced = forced;
    return args;
}

// Passing no client keeps the start-up check from fetching; it relies on the stored configuration
// alone.
QCoro::Task<void> CloudVersionUpdate::checkAndPrompt(CloudVersionStorage *storage)
{
    co_await _prompt(false, nullptr, storage);
}

QCoro::Task<void> CloudVersionUpdate::checkFromUser(CloudRequest *cloud, CloudVersionStorage *storage)
{
    co_await _prompt(true, cloud, storage);
}

QCoro::Task<void> CloudVersionUpdate::_prompt(bool fromUser, CloudRequest *cloud, CloudVersionStorage *storage)
{
    if (!g_presenter || !g_presenter->hasContext())
        co_return;
    // Only start-up checks give way to an open dialog; a user's check goes on.
    if (!fromUser && _dialogShowing)
        co_return;
    // A copy, because the stored model can be replaced while the fetch below is suspended.
    std::optional<CloudVersionData> record;
    if (const auto *stored = storage ? storage->data() : nullptr)
        record = *stored;
    if (fromUser && cloud) {
        try {
            auto fetched = co_await cloud->fetchVersion();
            if (storage)
                storage->model = fetched;
            // A successful answer replaces the copy even when it carries no data, and the page
            // then shows the current version as the latest.
            record = fetched.data;
        } catch (...) {
            // The stored configuration is used silently.
        }
    }
    const std::string current = currentVersion();
    const CloudVersionData *data = record ? &*record : nullptr;
    const auto offer = evaluateOffer(data, current);
    const bool newer = isRemoteNewer(current, data ? data->version : std::nullopt);
    // Asked again because the fetch may have suspended this coroutine, and the presenter or its
    // navigator can be gone by now.
    if (!g_presenter || !g_presenter->hasContext())
        co_return;
    if (fromUser) {
        co_await g_presenter->openDownloadPage(detailPageArgs(data, newer, offer && offer->forced, current));
        co_return;
    }
    if (offer)
        co_await _showDialog(offer->data, offer->forced, current);
}

// The parameters are taken by value so that the coroutine frame owns them across its suspensions.
QCoro::Task<void> CloudVersionUpdate::_showDialog(CloudVersionData data, bool forced, std::string current)
{
    if (!g_presenter || !g_presenter->hasContext())
        co_return;
    // Set before the dialog is awaited, so a start-up check that runs meanwhile returns early in
    // _prompt.
    _dialogShowing = true;
    const UpdateDialogArgs args = dialogArgs(data, forced, current);
    bool update = false;
    try {
        update = co_await g_presenter->showDialog(args);
    } catch (...) {
        // Without this reset a failed dialog would block the later start-up checks, as the flag is
        // static.
        _dialogShowing = false;
        throw;
    }
    // Cleared before the page opens: the flag covers the dialog alone, not the time spent on the
    // download page.
    _dialogShowing = false;
    // The dialog's update button closed it (it stays open on an empty address): the page follows.
    if (update && g_presenter && g_presenter->hasContext())
        co_await g_presenter->openDownloadPage(args.page);
}
