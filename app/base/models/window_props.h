#pragma once

#include <optional>

#include <QSizeF>

#include "models/json_reader.h"

// Main window geometry in logical pixels.
struct WindowProps
{
    double width = 0;
    double height = 0;
    std::optional<double> top;
    std::optional<double> left;

    bool operator==(const WindowProps &) const = default;

    // The stored size, or 680 by 580 when either side is 0 or less.
    QSizeF size() const;
};

Json toJson(const WindowProps &props);
std::string toString(const WindowProps &props);

template <>
struct std::hash<WindowProps>
{
    std::size_t operator()(const WindowProps &props) const noexcept;
};
