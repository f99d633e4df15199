/*
 * Turns a core log message into a record stamped with the scheduler's clock, and the record into
 * JSON or text.
 */
#include "models/log.h"

#include "common/date_time_extension.h"
#include "common/scheduler.h"
#include "models/record_text.h"

template <>
Log fromJson<Log>(const Json &json)
{
    const Json &object = JsonRead::object(json, "Log");
    Log log;
    JsonRead::get(object, "LogLevel", log.logLevel);
    JsonRead::get(object, "Payload", log.payload);
    // A "dateTime" key in the input is ignored, so reading back what toJson wrote gives a new
    // time.
    log.dateTime = DateTimeExtension::showFull(scheduler().now());
    return log;
}

Json toJson(const Log &log)
{
    return {{"LogLevel", enumToJson(log.logLevel)}, {"Payload", log.payload}, {"dateTime", log.dateTime}};
}

std::string toString(const Log &log)
{
    return RecordText::Builder("Log").field("logLevel", log.logLevel).field("payload", log.payload).field("dateTime", log.dateTime).str();
}
