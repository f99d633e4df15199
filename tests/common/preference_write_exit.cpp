// Stores one preference and returns from main at once, as a short-lived program of the
// application does:  preference-write-exit PATH KEY VALUE
// Exit code 0 when the change was taken; whether it reached the file is the caller's to check.
#include <QCoreApplication>
#include <QString>

#include "common/preference_file_store.h"

int main(int argc, char **argv)
{
    PreferenceFileStore::FlushOnExit flushPreferences;
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const auto store = PreferenceFileStore::open(QString::fromLocal8Bit(argv[1]));
    return store->setString(argv[2], argv[3]) ? 0 : 1;
}
