/*
 * Reads the screen's style from JSON, writes it back and gives it a text form and a hash. Reading
 * and writing use the same five keys, so a renamed key must change in both or saved settings no
 * longer load into their field.
 */
#include "models/proxies_style_props.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

template <>
ProxiesStyleProps fromJson<ProxiesStyleProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "ProxiesStyleProps");
    // Starts out with the defaults from the struct, and each read below is handed one field to
    // fill.
    ProxiesStyleProps props;
    JsonRead::get(object, "type", props.type);
    JsonRead::get(object, "sortType", props.sortType);
    JsonRead::get(object, "layout", props.layout);
    JsonRead::get(object, "iconStyle", props.iconStyle);
    JsonRead::get(object, "cardType", props.cardType);
    return props;
}

Json toJson(const ProxiesStyleProps &p)
{
    using JsonWrite::value;
    // Each inner pair begins with a string, so the braces build a JSON object, not an array.
    return {
        {"type", value(p.type)},           {"sortType", value(p.sortType)}, {"layout", value(p.layout)},
        {"iconStyle", value(p.iconStyle)}, {"cardType", value(p.cardType)},
    };
}

std::string toString(const ProxiesStyleProps &p)
{
    return RecordText::Builder("ProxiesStyleProps")
        .field("type", p.type)
        .field("sortType", p.sortType)
        .field("layout", p.layout)
        .field("iconStyle", p.iconStyle)
        .field("cardType", p.cardType)
        .str();
}

std::size_t std::hash<ProxiesStyleProps>::operator()(const ProxiesStyleProps &p) const noexcept
{
    return RecordHash::of(p.type, p.sortType, p.layout, p.iconStyle, p.cardType);
}
