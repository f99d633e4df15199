/*
 * Runs SQLite work on one background thread and brings results back to the thread the Database
 * object lives on. run() in the header calls ensureReady(), which finds the path and starts the
 * worker, then posts a job that opens the connection if needed. While the job writes, onUpdate()
 * gathers table names in m_touched; after success they travel back with the result and
 * notifyChanged() reruns the matching watchers. setAsideDamagedFile() and close() post their own
 * jobs, because they must drop the connection rather than open it.
 */
#include "database.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"
#include "database/table_info.h"

namespace {
Database *g_override = nullptr;
} // namespace

Database::Database(AppPath &paths) : m_paths(paths) {}

Database::~Database()
{
    // Deleting m_workerContext from this thread needs the worker to have finished, so wait() comes
    // first. After close() there is no thread and the block is skipped.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_workerContext;
    }
    // The worker has ended; closing the connection runs no statement.
    m_connection.reset();
}

Database &database()
{
    if (g_override)
        return *g_override;
    static Database instance;
    return instance;
}

void setDatabase(Database *replacement)
{
    g_override = replacement;
}

QCoro::Task<void> Database::ensureReady()
{
    if (m_closed)
        throw AppError("The database is closed");
    if (!m_path)
        m_path = co_await m_paths.databasePath();
    // Nothing suspends between this test and the start of the thread, so two callers that both
    // waited for the path still create one worker.
    if (!m_thread) {
        // The worker is started by the first statement, not by creating the object.
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("database"));
        // Created without a parent, because Qt refuses to move an object with a parent to another
        // thread.
        m_workerContext = new QObject;
        m_workerContext->moveToThread(m_thread.get());
        m_thread->start();
    }
}

void Database::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_workerContext, std::move(job), Qt::QueuedConnection);
}

int Database::trace(unsigned, void *context, void *, void *)
{
    auto *self = static_cast<Database *>(context);
    if (QThread::currentThread() == self->m_thread.get())
        ++self->m_statements;
    else
        ++self->m_foreignStatements;
    return 0;
}

void Database::onUpdate(void *context, int op, const char *, const char *table, long long)
{
    auto *touched = static_cast<std::set<std::string> *>(context);
    touched->insert(table);
    // The links the declared cascades would remove: watchers of rule queries re-run.
    const std::string name(table);
    if (op == SQLITE_DELETE && (name == Tables::profiles.name || name == Tables::rules.name))
        touched->insert(Tables::profileRuleLinks.name);
}

void Database::openOnWorker()
{
    if (m_connection)
        return;
    // The connection stays in a local until set-up succeeds. If a step throws, it is closed,
    // m_connection stays null and the next job tries again.
    auto connection = std::make_unique<SQLite::Database>(m_path->toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                         kBusyTimeoutMs);
    sqlite3 *handle = connection->getHandle();
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Database::trace, this);
    const int version = connection->execAndGet("PRAGMA user_version").getInt();
    if (version == 0) {
        // Tables, index and version number commit together: a failure half-way rolls back to
        // version 0, and the next opening creates the schema from the start.
        SQLite::Transaction tx(*connection);
        for (const TableInfo *table : {&Tables::profiles, &Tables::scripts, &Tables::rules, &Tables::profileRuleLinks})
            connection->exec(table->ddl);
        connection->exec(Tables::idxProfileSceneOrderDdl);
        connection->exec("PRAGMA user_version = " + std::to_string(Tables::schemaVersion));
        tx.commit();
    } else if (version != Tables::schemaVersion) {
        throw AppError("Unsupported database schema version " + std::to_string(version));
    }
    sqlite3_update_hook(handle, &Database::onUpdate, &m_touched);
    m_connection = std::move(connection);
}

std::exception_ptr Database::classified(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const SQLite::Exception &e) {
        // Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
        // 267 & 0xff gives 11, SQLITE_CORRUPT.
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
            const QString name = m_path ? QFileInfo(*m_path).fileName() : QStringLiteral("database");
            return std::make_exception_ptr(DatabaseDamagedError(
                "The local database " + name.toStdString() + " is damaged: " + e.what()
                + ". Repairing keeps the damaged file beside it and starts with an empty database (profiles, "
                  "scripts and rules are then gone)."));
        }
    } catch (...) {
    }
    return error;
}

QCoro::Task<QString> Database::setAsideDamagedFile()
{
    co_await ensureReady();
    const QString path = *m_path;
    Completer<QString> done;
    post([this, path, done]() mutable {
        m_connection.reset();
        QString kept = path + QStringLiteral(".damaged");
        // With .damaged and .damaged-2 already there, n reaches 3 and the file becomes .damaged-3,
        // so earlier kept files are not overwritten.
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = path + QStringLiteral(".damaged-%1").arg(n);
        std::exception_ptr error;
        if (QFileInfo::exists(path) && !QFile::rename(path, kept))
            error = std::make_exception_ptr(AppError("Cannot move the damaged database aside to " + kept.toStdString()));
        // A journal belongs to the file it was written for: it goes with it, never to the new one.
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            const QString journal = path + QLatin1String(suffix);
            // The suffix follows the kept name, as in .damaged-wal, so SQLite still pairs the
            // journal with its file. One that cannot be moved is deleted.
            if (QFileInfo::exists(journal) && !QFile::rename(journal, kept + QLatin1String(suffix)))
                QFile::remove(journal);
        }
        QMetaObject::invokeMethod(
            this,
            [done, kept, error]() mutable {
                if (error)
                    done.completeError(error);
                else
                    done.complete(kept);
            },
            Qt::QueuedConnection);
    });
    co_return co_await done.future();
}

QCoro::Task<void> Database::runBatch(Batch batch)
{
    std::function<void(SQLite::Database &)> job = [steps = batch.steps()](SQLite::Database &db) {
        // If a step throws, tx is destroyed uncommitted and rolls back; run() then drops the
        // touched tables, so no watcher reruns.
        SQLite::Transaction tx(db);
        for (const auto &step : steps)
            step(db);
        tx.commit();
    };
    co_await run<void>(std::move(job));
}

QCoro::Task<void> Database::close()
{
    if (m_closed)
        co_return;
    if (m_thread) {
        // Not through run(): closing must not open a connection first.
        Completer<void> closed;
        // Queued behind the jobs already posted, so those finish before the connection closes.
        post([this, closed] {
            m_connection.reset();
            QMetaObject::invokeMethod(this, [closed]() mutable { closed.complete(); }, Qt::QueuedConnection);
        });
        co_await closed.future();
        m_thread->quit();
        m_thread->wait();
        delete m_workerContext;
        m_workerContext = nullptr;
        m_thread.reset();
    }
    m_closed = true;
}

WatchHandle Database::addWatcher(std::set<std::string> tables, std::function<void()> rerun, std::shared_ptr<bool> active)
{
    m_watchers.push_back(Watcher{std::move(tables), std::move(rerun), active});
    return WatchHandle(active);
}

void Database::notifyChanged(const std::set<std::string> &tables)
{
    // Cancelling only clears the shared flag; the entry itself is removed here, at the next
    // reported change.
    std::erase_if(m_watchers, [](const Watcher &w) { return !*w.active; });
    // Copy: a watcher's rerun may add watchers.
    auto watchers = m_watchers;
    for (const auto &watcher : watchers) {
        bool hit = false;
        for (const auto &table : watcher.tables)
            hit = hit || tables.count(table) > 0;
        // The flag is read again because a rerun earlier in this loop may have cancelled this
        // watcher.
        if (hit && *watcher.active)
            watcher.rerun();
    }
}

ProfilesDao &Database::profilesDao()
{
    // Created on first use and kept, so the returned reference lasts as long as this Database.
    if (!m_profilesDao)
        m_profilesDao = std::make_unique<ProfilesDao>(*this);
    return *m_profilesDao;
}

ScriptsDao &Database::scriptsDao()
{
    if (!m_scriptsDao)
        m_scriptsDao = std::make_unique<ScriptsDao>(*this);
    return *m_scriptsDao;
}

RulesDao &Database::rulesDao()
{
    if (!m_rulesDao)
        m_rulesDao = std::make_unique<RulesDao>(*this);
    return *m_rulesDao;
}
