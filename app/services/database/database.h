#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <qcoro/qcorotask.h>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "common/completer.h"

class Database;
class ProfilesDao;
class ScriptsDao;
class RulesDao;
struct Profile;
struct Script;
struct Rule;
struct ProfileRuleLink;

// The database file cannot be read as a database (not one at all, or damaged inside). Nothing is
// changed on its own: only the user's consent sets the file aside (Database::setAsideDamagedFile).
class DatabaseDamagedError : public AppError
{
public:
    explicit DatabaseDamagedError(const std::string &message) : AppError(message) {}
};

// Writes collected on the caller's side and run by the worker in one transaction, in the order
// they were added: all take effect or none. Watchers see one change per batch.
class Batch
{
public:
    using Step = std::function<void(SQLite::Database &)>;
    void add(Step step) { m_steps.push_back(std::move(step)); }
    const std::vector<Step> &steps() const { return m_steps; }
    bool empty() const { return m_steps.empty(); }

private:
    std::vector<Step> m_steps;
};

// A running watch. Dropping the handle keeps the watch alive; cancel() ends it.
class WatchHandle
{
public:
    WatchHandle() = default;
    explicit WatchHandle(std::shared_ptr<bool> active) : m_active(std::move(active)) {}
    void cancel()
    {
        if (m_active)
            *m_active = false;
    }
    bool isActive() const { return m_active && *m_active; }

private:
    std::shared_ptr<bool> m_active;
};

// A read of the database: run once (get) or watched (the rows at once and again after every
// committed write to a table the query reads).
template<typename T>
class Query
{
public:
    using Fetch = std::function<std::vector<T>(SQLite::Database &)>;

    Query(Database *database, std::set<std::string> tables, Fetch fetch)
        : m_database(database), m_tables(std::move(tables)), m_fetch(std::move(fetch))
    {
    }

    QCoro::Task<std::vector<T>> get() const;
    WatchHandle watch(std::function<void(const std::vector<T> &)> onData,
                      std::function<void(const std::string &)> onError = {}) const;
    const std::set<std::string> &tables() const { return m_tables; }

private:
    Database *m_database;
    std::set<std::string> m_tables;
    Fetch m_fetch;
};

// The local SQLite database. One worker thread owns the connection for the whole process and runs
// every statement, one job at a time in the order issued; callers on the user-interface thread
// await the results. The connection is opened by the first statement (schema created or checked).
class Database : public QObject
{
public:
    explicit Database(AppPath &paths = appPath());
    ~Database() override;

    // Runs `job` on the worker with the open connection; completes on the caller's thread.
    // Tables written by the job are reported to watchers after it has finished without error.
    template<typename T>
    QCoro::Task<T> run(std::function<T(SQLite::Database &)> job);
    // Runs the batch in one transaction.
    QCoro::Task<void> runBatch(Batch batch);
    // One transaction around `job` (a unit no other caller's statement interleaves with).
    template<typename T>
    QCoro::Task<T> transaction(std::function<T(SQLite::Database &)> job);

    QCoro::Task<void> restore(std::vector<Profile> profiles, std::vector<Script> scripts, std::vector<Rule> rules,
                              std::vector<ProfileRuleLink> links);
    // Closes the connection and ends the worker; later statements fail.
    QCoro::Task<void> close();
    // Closes the connection and moves the database file (with its journal) aside under a new
    // name beside it; the next statement starts a fresh database. The kept file's path.
    QCoro::Task<QString> setAsideDamagedFile();

    // How long a statement waits for another connection's lock (another process on the same
    // home) before it fails with "database is locked".
    static constexpr int kBusyTimeoutMs = 10000;
    // Statements posted to the worker whose result has not come back yet (harnesses hold virtual
    // time while the worker is busy).
    int jobsInFlight() const { return m_jobsInFlight; }

    ProfilesDao &profilesDao();
    ScriptsDao &scriptsDao();
    RulesDao &rulesDao();

    // Statements that SQLite ran on the worker thread, and on any other thread (always 0).
    std::uint64_t statementCount() const { return m_statements.load(); }
    std::uint64_t foreignThreadStatementCount() const { return m_foreignStatements.load(); }
    const QThread *workerThread() const { return m_thread.get(); }

    // Watch support for Query.
    WatchHandle addWatcher(std::set<std::string> tables, std::function<void()> rerun, std::shared_ptr<bool> active);

private:
    struct Watcher
    {
        std::set<std::string> tables;
        std::function<void()> rerun;
        std::shared_ptr<bool> active;
    };

    QCoro::Task<void> ensureReady();
    void post(std::function<void()> job);
    void openOnWorker();
    // A damaged file's SQLite error as DatabaseDamagedError; every other error as it is.
    std::exception_ptr classified(std::exception_ptr error) const;
    void notifyChanged(const std::set<std::string> &tables);
    static int trace(unsigned type, void *context, void *statement, void *sql);
    static void onUpdate(void *context, int op, const char *dbName, const char *table, long long rowid);

    AppPath &m_paths;
    std::optional<QString> m_path;
    bool m_closed = false;
    int m_jobsInFlight = 0;
    std::unique_ptr<QThread> m_thread;
    QObject *m_workerContext = nullptr;
    // Worker-thread state.
    std::unique_ptr<SQLite::Database> m_connection;
    std::set<std::string> m_touched;
    std::atomic<std::uint64_t> m_statements{0};
    std::atomic<std::uint64_t> m_foreignStatements{0};
    // UI-thread state.
    std::vector<Watcher> m_watchers;
    std::unique_ptr<ProfilesDao> m_profilesDao;
    std::unique_ptr<ScriptsDao> m_scriptsDao;
    std::unique_ptr<RulesDao> m_rulesDao;

    template<typename T>
    friend class Query;
};

// The process-wide database, created on first access.
Database &database();
// Installs a database (nullptr restores the default). The caller keeps ownership. Tests.
void setDatabase(Database *replacement);

template<typename T>
QCoro::Task<T> Database::run(std::function<T(SQLite::Database &)> job)
{
    co_await ensureReady();
    Completer<T> done;
    std::set<std::string> *touched = &m_touched;
    ++m_jobsInFlight;
    post([this, job = std::move(job), done, touched]() mutable {
        using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
        std::optional<Stored> value;
        std::exception_ptr error;
        touched->clear();
        try {
            openOnWorker();
            if constexpr (std::is_void_v<T>) {
                job(*m_connection);
                value.emplace(true);
            } else {
                value.emplace(job(*m_connection));
            }
        } catch (...) {
            error = classified(std::current_exception());
        }
        std::set<std::string> changed = error ? std::set<std::string>{} : *touched;
        touched->clear();
        QMetaObject::invokeMethod(
            this,
            [this, done, value = std::move(value), error, changed = std::move(changed)]() mutable {
                --m_jobsInFlight;
                if (error) {
                    done.completeError(error);
                } else {
                    if constexpr (std::is_void_v<T>)
                        done.complete();
                    else
                        done.complete(std::move(*value));
                }
                if (!changed.empty())
                    notifyChanged(changed);
            },
            Qt::QueuedConnection);
    });
    if constexpr (std::is_void_v<T>)
        co_await done.future();
    else
        co_return co_await done.future();
}

template<typename T>
QCoro::Task<T> Database::transaction(std::function<T(SQLite::Database &)> job)
{
    // Jobs are named before they are awaited: g++ 12 destroys a temporary built inside a
    // co_await expression twice.
    if constexpr (std::is_void_v<T>) {
        std::function<void(SQLite::Database &)> wrapped = [job = std::move(job)](SQLite::Database &db) {
            SQLite::Transaction tx(db);
            job(db);
            tx.commit();
        };
        co_await run<void>(std::move(wrapped));
    } else {
        std::function<T(SQLite::Database &)> wrapped = [job = std::move(job)](SQLite::Database &db) {
            SQLite::Transaction tx(db);
            T result = job(db);
            tx.commit();
            return result;
        };
        co_return co_await run<T>(std::move(wrapped));
    }
}

template<typename T>
QCoro::Task<std::vector<T>> Query<T>::get() const
{
    Fetch fetch = m_fetch;
    co_return co_await m_database->run<std::vector<T>>(std::move(fetch));
}

template<typename T>
WatchHandle Query<T>::watch(std::function<void(const std::vector<T> &)> onData,
                            std::function<void(const std::string &)> onError) const
{
    auto self = *this;
    auto active = std::make_shared<bool>(true);
    auto deliver = [self, onData, onError, active]() {
        auto task = [](Query<T> query, std::function<void(const std::vector<T> &)> data,
                       std::function<void(const std::string &)> fail, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            try {
                auto rows = co_await query.get();
                if (*alive)
                    data(rows);
            } catch (...) {
                std::string text = describeException(std::current_exception());
                if (*alive && fail)
                    fail(text);
                else
                    commonPrint().log("[Database] watched query failed: " + text);
            }
        };
        task(self, onData, onError, active);
    };
    WatchHandle handle = m_database->addWatcher(m_tables, deliver, active);
    deliver();
    return handle;
}
