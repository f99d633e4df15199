#pragma once

#include <QThread>

#include <gtest/gtest.h>

#include "database/database.h"
#include "database/rules_dao.h"
#include "database/table_info.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

// A real database file in a temporary home; every test checks that no statement ran off the
// database thread.
class DatabaseTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(db.foreignThreadStatementCount(), 0u);
    }

    QString path() { return runTask(env.paths().databasePath()); }

    ScopedTempAppPath env;
    Database db{env.paths()};
};
