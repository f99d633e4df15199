/*
 * Gives the process one shared emitter, created at first use.
 */
#include "locale_events.h"

LocaleEvents &LocaleEvents::instance()
{
    static LocaleEvents events;
    return events;
}
