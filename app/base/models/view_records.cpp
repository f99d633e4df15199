/*
 * Builds the display text of a file and the text forms of the small records used by the screens.
 */
#include "models/view_records.h"

#include "common/date_time_extension.h"
#include "common/num_ext.h"
#include "models/record_text.h"

std::string FileInfo::desc() const
{
    // The age is relative to the current time, so the text goes stale and should be rebuilt when
    // shown again. The size is cast because the formatter is given a double, which holds whole
    // numbers exactly up to 2^53.
    return NumExt::traffic(static_cast<double>(size)).show() + "  ·  " + DateTimeExtension::lastUpdateTimeDesc(lastModified);
}

std::string toString(const FileInfo &info)
{
    return RecordText::Builder("FileInfo").field("size", info.size).field("lastModified", info.lastModified).str();
}

std::string toString(const UpdatingMessage &message)
{
    return RecordText::Builder("UpdatingMessage").field("label", message.label).field("message", message.message).str();
}

std::string toString(const NavigationItem &item)
{
    return RecordText::Builder("NavigationItem")
        .field("icon", item.icon)
        .field("label", item.label)
        .field("description", item.description)
        .field("keep", item.keep)
        .field("path", item.path)
        .field("modes", item.modes)
        .str();
}

std::string toString(const Package &package)
{
    return RecordText::Builder("Package").field("packageName", package.packageName).field("label", package.label).str();
}
