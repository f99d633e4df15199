/*
 * Turns a JSON value into text, strings without their quotes.
 */
#include "cloud_format_error.h"

std::string cloudTextForm(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    return value.dump();
}
