/*
 * Converts ticket ids between the JSON number of a record and the QVariant that pages pass around.
 */
#include "cloud_ticket_ids.h"

#include <cmath>

QVariant ticketIdToVariant(const CloudRecord::Num &id)
{
    if (!id || !id->is_number())
        return {};
    if (id->is_number_integer())
        return QVariant::fromValue(id->get<qlonglong>());
    return id->get<double>();
}

Json ticketIdFromVariant(const QVariant &id)
{
    if (!id.isValid() || id.isNull())
        return nullptr;
    bool whole = false;
    // The integer conversion rounds a double, so the result is compared with the real value: 2.5
    // becomes 3, differs, and stays 2.5.
    const qlonglong integer = id.toLongLong(&whole);
    const double real = id.toDouble();
    if (whole && static_cast<double>(integer) == real)
        return Json(static_cast<long long>(integer));
    // Catches whole values that the integer conversion refuses, such as the text "1e3", which is
    // sent as 1000. The bound stays within the range where a double holds whole numbers exactly.
    if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9e15)
        return Json(static_cast<long long>(real));
    return Json(real);
}
