/*
 * Rebuilds a legacy settings document as current data: rows for scripts, rules, links and
 * profiles, plus files named after the new ids. oldToNowTask collects the home path and the time,
 * runs convert on a worker, and afterwards logs and reports failures from the awaiting coroutine.
 * One IdMap is shared by the steps of convert, so their order matters: scripts and global rules
 * get their numbers before the profiles that refer to them, and profiles before the current
 * profile is looked up.
 */
#include "old_to_now_task.h"

#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/app_path.h"
#include "common/common_print.h"
#include "common/file_ext.h"
#include "common/private_files.h"
#include "common/scheduler.h"
#include "common/snowflake.h"

namespace OldToNow {

namespace {

// Treats a missing key, an explicit null and a non-object parent alike, as nullptr. The pointer
// leads into the given object, so it must not be used after a change that may move or remove that
// member.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The static empty array lets callers loop over the returned reference even when there is no list.
const Json &listOrEmpty(const Json *value)
{
    static const Json empty = Json::array();
    return value && value->is_array() ? *value : empty;
}

// Old text ids and the numbers that replace them. The same text yields the same number throughout
// one conversion, which keeps references between entries intact.
class IdMap
{
public:
    explicit IdMap(Snowflake &ids) : m_ids(ids) {}
    std::int64_t map(const std::string &old)
    {
        auto it = m_map.find(old);
        if (it != m_map.end())
            return it->second;
        return m_map[old] = m_ids.id();
    }
    // Unlike map, this makes no id, so a reference to something that was not converted stays
    // recognisable as nullopt.
    std::optional<std::int64_t> find(const std::string &old) const
    {
        auto it = m_map.find(old);
        return it == m_map.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    }

private:
    Snowflake &m_ids;
    std::map<std::string, std::int64_t> m_map;
};

// Nullopt for a value of another type too: a numeric id 5 is not read as "5".
std::optional<std::string> text(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// A rule entry's old text id replaced by its new id; a rule whose id is not text fails the job.
Rule readRule(Json entry, IdMap &ids)
{
    const Json *id = member(entry, "id");
    if (!id || !id->is_string())
        throw AppError("Legacy rule without a text id");
    entry["id"] = ids.map(id->get<std::string>());
    return fromJson<Rule>(entry);
}

// The legacy file is read but left in place. A missing one is tolerated, while one that exists and
// cannot be opened fails the conversion.
void copyLegacyProfile(const QString &profilesDir, const std::string &oldId, std::int64_t newId)
{
    const QString source = QDir(profilesDir).filePath(QString::fromStdString(oldId) + QStringLiteral(".yaml"));
    if (!QFileInfo(source).isFile())
        return; // downloaded again when it is applied
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError("Cannot read " + source.toStdString());
    // The document holds proxy credentials: a private file like every plain profile copy.
    PrivateFiles::replaceFile(QDir(profilesDir).filePath(QString::number(newId) + QStringLiteral(".yaml")), in.readAll());
}

} // namespace

// The id becomes part of a path under the profiles directory, hence no separators, colons or NUL.
// Two dots in a row are refused anywhere: "a.b" passes, "a..b" does not.
bool isPlainFileId(const std::string &id)
{
    if (id.empty() || id == "." || id == ".." || id.find("..") != std::string::npos)
        return false;
    for (char c : id)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}

// Takes the document by value and edits it step by step into the result's configMap. Because log
// belongs to the caller, lines added before an exception survive it.
MigrationData convert(Json document, const QString &homeDir, const QDateTime &now, std::vector<std::string> &log)
{
    // The worker's own generator: ids made here never collide with the main thread's.
    Snowflake snowflake(Snowflake::kMigrationWorkerId);
    IdMap ids(snowflake);
    MigrationData result;

    // 1. Access control.
    if (const Json *access = member(document, "accessControl")) {
        Json accessControl = *access;
        // The legacy switch stood beside the list, so it is folded in: isAccessControl true with
        // {"mode": 1} becomes {"mode": 1, "enable": true}.
        accessControl["enable"] = document.contains("isAccessControl") ? document["isAccessControl"] : Json(nullptr);
        document["accessControl"] = accessControl;
        if (member(document, "vpnProps"))
            document["vpnProps"]["accessControl"] = accessControl;
    }
    // Must follow the merge above, so that accessControlProps receives the list with its enable
    // value. Without a top-level list, the one already in vpnProps is used, or null.
    if (const Json *vpn = member(document, "vpnProps")) {
        Json accessControl = vpn->contains("accessControl") ? (*vpn)["accessControl"] : Json(nullptr);
        document["vpnProps"]["accessControlProps"] = accessControl;
    }
    // 2.-4. Renamed parts.
    document["davProps"] = document.contains("dav") ? document["dav"] : Json(nullptr);
    // A missing or null appSetting starts as an empty object, so appSettingProps still gets a
    // restoreStrategy, here null. Another type ends the conversion.
    Json appSetting = member(document, "appSetting") ? document["appSetting"] : Json::object();
    if (!appSetting.is_object())
        throw AppError("Legacy appSetting is not an object");
    appSetting["restoreStrategy"] = appSetting.contains("recoveryStrategy") ? appSetting["recoveryStrategy"] : Json(nullptr);
    document["appSettingProps"] = appSetting;
    document["proxiesStyleProps"] = document.contains("proxiesStyle") ? document["proxiesStyle"] : Json(nullptr);

    // 5. Scripts.
    const QString scriptsDir = QDir(homeDir).filePath(QStringLiteral("scripts"));
    Json scripts = listOrEmpty(member(document, "scripts"));
    // The nested list is consulted only when the top-level one is missing, empty or not an array.
    if (scripts.empty())
        scripts = listOrEmpty(member(document, "scriptProps") ? member(*member(document, "scriptProps"), "scripts") : nullptr);
    for (const Json &entry : scripts) {
        auto oldId = text(entry, "id");
        auto content = text(entry, "content");
        auto label = text(entry, "label");
        // A script lacking one of the three gets no number, so a profile that names it ends up
        // with a null scriptId unless another entry mapped the same id.
        if (!oldId || !content || !label)
            continue;
        const std::int64_t id = ids.map(*oldId);
        // File and row share the new id, which is how the content is found from the row.
        FileExt::safeWriteAsString(QDir(scriptsDir).filePath(QString::number(id) + QStringLiteral(".js")), *content);
        result.scripts.push_back(Script{id, *label, now});
    }

    // 6. Global rules.
    for (const Json &entry : listOrEmpty(member(document, "rules"))) {
        Rule rule = readRule(entry, ids);
        result.rules.push_back(rule);
        // A link with neither profile nor scene marks the rule as global; the links made for
        // profiles below fill in both.
        result.links.push_back(ProfileRuleLink{std::nullopt, rule.id, std::nullopt, std::nullopt});
    }

    // 7. Profiles.
    const QString profilesDir = QDir(homeDir).filePath(QStringLiteral("profiles"));
    // Taken by value because the entry is rewritten before it is read as a Profile.
    for (Json entry : listOrEmpty(member(document, "profiles"))) {
        auto oldId = text(entry, "id");
        if (!oldId)
            continue;
        if (!isPlainFileId(*oldId)) {
            log.push_back("[Migration] skipped a profile whose id is not a plain file name");
            continue;
        }
        const std::int64_t id = ids.map(*oldId);
        entry["id"] = id;
        if (const Json *found = member(entry, "overwrite")) {
            // A copy: the entry is written below, which may move its members.
            const Json overwriteCopy = *found;
            const Json *overwrite = &overwriteCopy;
            if (const Json *standard = member(*overwrite, "standardOverwrite")) {
                // Added rules are mapped before the disabled ids are resolved, so a disabled id
                // may name a rule from this same list as well as a global one.
                for (const Json &added : listOrEmpty(member(*standard, "addedRules"))) {
                    Rule rule = readRule(added, ids);
                    result.rules.push_back(rule);
                    result.links.push_back(ProfileRuleLink{id, rule.id, RuleScene::added, std::nullopt});
                }
                for (const Json &disabled : listOrEmpty(member(*standard, "disabledRuleIds"))) {
                    if (!disabled.is_string())
                        continue;
                    // An id that nothing has mapped so far is dropped, since a link needs an
                    // existing number.
                    if (auto ruleId = ids.find(disabled.get<std::string>()))
                        result.links.push_back(ProfileRuleLink{id, *ruleId, RuleScene::disabled, std::nullopt});
                }
            }
            if (const Json *scriptOverwrite = member(*overwrite, "scriptOverwrite")) {
                auto scriptId = text(*scriptOverwrite, "scriptId");
                auto mapped = scriptId ? ids.find(*scriptId) : std::nullopt;
                entry["scriptId"] = mapped ? Json(*mapped) : Json(nullptr);
            }
            entry["overwriteType"] = overwrite->contains("type") ? (*overwrite)["type"] : Json(nullptr);
        }
        // Needs the old id for the source name, since the entry itself already carries the new
        // one.
        copyLegacyProfile(profilesDir, *oldId, id);
        result.profiles.push_back(fromJson<Profile>(entry));
    }

    // 8. Current profile.
    auto current = text(document, "currentProfileId");
    // Looked up last, when the profiles have their numbers; an id that no step mapped becomes
    // null.
    auto mappedCurrent = current ? ids.find(*current) : std::nullopt;
    document["currentProfileId"] = mappedCurrent ? Json(*mappedCurrent) : Json(nullptr);

    result.configMap = document;
    return result;
}

} // namespace OldToNow

QCoro::Task<MigrationData> oldToNowTask(Json oldDocument)
{
    const QString home = co_await appPath().homeDirPath();
    const QDateTime now = scheduler().now();
    // Carries the log beside the error, so that the skipped entries are reported even when the
    // conversion fails.
    struct Outcome
    {
        MigrationData data;
        std::vector<std::string> log;
        std::exception_ptr error;
    };
    // The lambda is mutable so that the captured document can be moved into convert instead of
    // copied.
    auto future = QtConcurrent::run([document = std::move(oldDocument), home, now]() mutable {
        Outcome outcome;
        try {
            outcome.data = OldToNow::convert(std::move(document), home, now, outcome.log);
        } catch (...) {
            // Carried back whole: the worker pool would wrap it and lose its text.
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    // Logged before the rethrow, which would otherwise lose these lines.
    for (const auto &line : outcome.log)
        commonPrint().log(line);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.data);
}
