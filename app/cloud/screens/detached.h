#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "common/app_error.h"
#include "common/common_print.h"

// Runs a screen action's task to its end without anyone awaiting it (a press handler returns at
// once); a failure that escapes it becomes a debug line named after the action.
inline void runDetached(QCoro::Task<void> task, std::string owner)
{
    [](QCoro::Task<void> inner, std::string name) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            commonPrint().log(name + " failed: " + describeException(std::current_exception()) + "\n");
        }
    }(std::move(task), std::move(owner));
}
