#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/app_path.h"
#include "database/database.h"
#include "models/profile.h"
#include "models/rule.h"
#include "models/script.h"
#include "state/state.h"

// A watched database query as a stream: the rows at once and again after every committed write to
// a table it reads.
template<typename T>
class QueryStream final : public state::Stream<std::vector<T>>
{
public:
    explicit QueryStream(Query<T> query) : m_query(std::move(query)) {}
    std::function<void()> listen(typename state::Stream<std::vector<T>>::DataFn onData,
                                 typename state::Stream<std::vector<T>>::ErrorFn onError) override
    {
        WatchHandle handle = m_query.watch([onData](const std::vector<T> &rows) { onData(rows); },
                                           [onError](const std::string &text) {
                                               if (onError)
                                                   onError(std::make_exception_ptr(AppError(text)));
                                           });
        return [handle]() mutable { handle.cancel(); };
    }

private:
    Query<T> m_query;
};

// Where the database-backed state reads and writes; tests put their own database and folders here.
extern const state::Provider<Database *> databaseProvider;
extern const state::Provider<AppPath *> appPathProvider;

extern const state::StreamProvider<std::vector<Profile>> profilesStreamProvider;
extern const state::StreamProviderFamily<std::vector<Rule>, std::int64_t> addedRuleStreamProvider;

namespace notifiers {

// A list held as an asynchronous value that follows a watched query; operations change the list in
// memory first and then write the database without waiting.
template<typename T>
class AsyncListNotifier : public state::Notifier<state::AsyncValue<std::vector<T>>>
{
public:
    using List = std::vector<T>;
    using Async = state::AsyncValue<List>;

    // The data's list, or an empty list while there is none.
    List value() const
    {
        const Async &s = this->state();
        return s.valueOrNull() ? *s.valueOrNull() : List{};
    }
    void setValue(List list) { this->setState(Async::data(std::move(list))); }

protected:
    // The query's state, keeping this notifier's own list through loading and errors.
    Async follow(const Async &query) const
    {
        if (query.hasData())
            return query;
        const Async *own = this->stateOrNull();
        std::optional<List> previous = own && own->valueOrNull() ? std::optional<List>(*own->valueOrNull())
                                                                  : query.valueOrNone();
        return query.hasError() ? Async::failure(query.error(), previous) : Async::loading(previous);
    }
};

// Compares the carried lists only: loading, error and data with an equal list are not published.
template<typename T>
class ContentListNotifier : public AsyncListNotifier<T>
{
public:
    bool updateShouldNotify(const typename AsyncListNotifier<T>::Async &previous,
                            const typename AsyncListNotifier<T>::Async &next) const override
    {
        return previous.valueOrNone() != next.valueOrNone();
    }
};

// The profile list. There is never more than one profile: whatever is stored or added, the list
// keeps one, the table is rewritten to it and the files of every dropped profile are deleted.
class Profiles final : public state::Notifier<std::vector<Profile>>
{
public:
    void put(const Profile &profile);
    void updateProfile(std::int64_t id, const std::function<Profile(const Profile &)> &change);
    void reorder(const std::vector<Profile> &profiles);
    void setAndReorder(const std::vector<Profile> &profiles);
    void del(std::int64_t id);

    bool updateShouldNotify(const std::vector<Profile> &previous, const std::vector<Profile> &next) const override
    {
        return previous != next;
    }

protected:
    std::vector<Profile> build(state::Ref &ref) override;

private:
    void keepOnly(std::vector<Profile> kept, const std::vector<Profile> &previous);
    void write(QCoro::Task<void> task, const char *what);

    // Deliveries of the watched query that arrive while a write of this notifier is still on its
    // way show the table from before that write; they are not taken over (the write's own
    // commit brings the next delivery). The decision is taken when the delivery arrives, not when
    // the list is recomputed: under load the recomputation can run after the write came back, and
    // the stale rows would then be taken (and a replaced or deleted profile stored again).
    std::shared_ptr<int> m_pendingWrites = std::make_shared<int>(0);
    bool m_lastDeliveryStale = false;
};

class Scripts final : public ContentListNotifier<Script>
{
public:
    void put(const Script &script);
    void del(std::int64_t id);
    bool isExits(const std::string &label) const;

protected:
    Async build(state::Ref &ref) override;
};

// A rule list whose edits are the same wherever its rules belong; only where a stored or moved
// rule is written differs.
class RuleListNotifier : public ContentListNotifier<Rule>
{
public:
    void put(const Rule &rule);
    void delAll(const std::set<std::int64_t> &ids);
    void order(int oldIndex, int newIndex);

protected:
    virtual QCoro::Task<void> storeRule(const Rule &rule) = 0;
    virtual QCoro::Task<void> storeOrder(const std::string &key, std::int64_t ruleId) = 0;
};

class GlobalRules final : public RuleListNotifier
{
protected:
    Async build(state::Ref &ref) override;
    QCoro::Task<void> storeRule(const Rule &rule) override;
    QCoro::Task<void> storeOrder(const std::string &key, std::int64_t ruleId) override;
};

class ProfileAddedRules final : public RuleListNotifier, public state::FamilyArg<std::int64_t>
{
protected:
    Async build(state::Ref &ref) override;
    QCoro::Task<void> storeRule(const Rule &rule) override;
    QCoro::Task<void> storeOrder(const std::string &key, std::int64_t ruleId) override;
};

class ProfileDisabledRuleIds final : public AsyncListNotifier<std::int64_t>, public state::FamilyArg<std::int64_t>
{
public:
    void put(std::int64_t ruleId);
    void del(std::int64_t ruleId);

protected:
    Async build(state::Ref &ref) override;
};

// Drag-and-drop indexes: newIndex counts positions before the rule is taken out.
inline int dropTarget(int oldIndex, int newIndex)
{
    return oldIndex < newIndex ? newIndex - 1 : newIndex;
}
std::vector<Rule> moveRule(std::vector<Rule> rules, int oldIndex, int newIndex);
// The order key for the rule at target, between its neighbours' keys (throws on invalid keys).
std::string orderKeyAt(const std::vector<Rule> &rules, int target);

} // namespace notifiers

extern const state::NotifierProvider<notifiers::Profiles> profilesProvider;
extern const state::NotifierProvider<notifiers::Scripts> scriptsProvider;
extern const state::NotifierProvider<notifiers::GlobalRules> globalRulesProvider;
extern const state::NotifierFamily<notifiers::ProfileAddedRules> profileAddedRulesProvider;
extern const state::NotifierFamily<notifiers::ProfileDisabledRuleIds> profileDisabledRuleIdsProvider;
