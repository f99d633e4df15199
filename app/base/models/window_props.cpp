/*
 * Converts the window geometry to and from JSON and gives it a text form and a hash. Reader and
 * writer must agree on the keys width, height, top and left, or a saved position is lost on the
 * next load.
 */
#include "models/window_props.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

QSizeF WindowProps::size() const
{
    // One bad side discards both: a stored 900 by 0 gives 680 by 580, not 900 by 580.
    if (width <= 0 || height <= 0)
        return {680, 580};
    return {width, height};
}

template <>
WindowProps fromJson<WindowProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "WindowProps");
    WindowProps props;
    JsonRead::get(object, "width", props.width);
    JsonRead::get(object, "height", props.height);
    JsonRead::get(object, "top", props.top);
    JsonRead::get(object, "left", props.left);
    return props;
}

Json toJson(const WindowProps &p)
{
    using JsonWrite::value;
    return {{"width", p.width}, {"height", p.height}, {"top", value(p.top)}, {"left", value(p.left)}};
}

std::string toString(const WindowProps &p)
{
    return RecordText::Builder("WindowProps")
        .field("width", p.width)
        .field("height", p.height)
        .field("top", p.top)
        .field("left", p.left)
        .str();
}

std::size_t std::hash<WindowProps>::operator()(const WindowProps &p) const noexcept
{
    // Takes the same four fields that the defaulted operator== compares.
    return RecordHash::of(p.width, p.height, p.top, p.left);
}
