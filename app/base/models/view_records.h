#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>

#include "enum/enums.h"

// One editable value of an input dialog. The validator gives an error text, or none when the
// entered text is valid. Functions have no value equality: two fields are equal when their texts
// are and both have or both lack a validator.
struct Field
{
    std::string label;
    std::string value;
    std::function<std::optional<std::string>(const std::string &)> validator;

    bool operator==(const Field &other) const
    {
        return label == other.label && value == other.value && bool(validator) == bool(other.validator);
    }
};

// Facts of a file shown on screen.
struct FileInfo
{
    std::int64_t size = 0;
    QDateTime lastModified;

    bool operator==(const FileInfo &) const = default;

    // "1.5MB  ·  3 hours ago"
    std::string desc() const;
};

// One failed item of a batch update.
struct UpdatingMessage
{
    std::string label;
    std::string message;

    bool operator==(const UpdatingMessage &) const = default;
};

// One destination of the home page; the icon is a Material icon name. The shell builds the page
// of each destination from its label, once, so switching destinations keeps the same page.
struct NavigationItem
{
    std::string icon;
    PageLabel label = PageLabel::dashboard;
    std::optional<std::string> description;
    bool keep = true;
    std::optional<std::string> path;
    std::vector<NavigationItemMode> modes;

    bool operator==(const NavigationItem &) const = default;
};

// An installed application; this platform lists none.
struct Package
{
    std::string packageName;
    std::string label;

    bool operator==(const Package &) const = default;
};

std::string toString(const FileInfo &info);
std::string toString(const UpdatingMessage &message);
std::string toString(const NavigationItem &item);
std::string toString(const Package &package);
