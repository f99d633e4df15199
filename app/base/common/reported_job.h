#pragma once

#include <exception>
#include <string>

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app_error.h"
#include "common_print.h"

// Runs a button's job without anyone awaiting it. A failure becomes one log line, and the owner
// still hears `finished(name)` so whatever it shows as busy always clears. The frame keeps its
// own copy of the job: a coroutine lambda reads its captures while it runs.
template<typename Owner, typename F>
QCoro::Task<void> runReportedJob(QPointer<Owner> owner, QString name, F job, std::string logPrefix)
{
    std::string failure;
    try {
        co_await job();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!failure.empty())
        commonPrint().log(logPrefix + " " + name.toStdString() + " failed: " + failure);
    if (owner)
        emit owner->finished(name);
}
