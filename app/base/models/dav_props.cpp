/*
 * Converts the WebDAV record to and from settings JSON and into display text and a hash. JSON
 * written here loses the password, so a record read back from it has an empty one.
 */
#include "models/dav_props.h"

#include "models/record_hash.h"
#include "models/record_text.h"

template <>
DAVProps fromJson<DAVProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "DAVProps");
    DAVProps props;
    JsonRead::require(object, "uri", props.uri);
    JsonRead::require(object, "user", props.user);
    // An empty string passes, so a document written by toJson still reads; a missing or null key
    // throws.
    JsonRead::require(object, "password", props.password);
    JsonRead::get(object, "fileName", props.fileName);
    return props;
}

Json toJson(const DAVProps &props)
{
    return {{"uri", props.uri}, {"user", props.user}, {"password", ""}, {"fileName", props.fileName}};
}

std::string toString(const DAVProps &props)
{
    return RecordText::Builder("DAVProps")
        .field("uri", props.uri)
        .field("user", props.user)
        .field("fileName", props.fileName)
        .str();
}

std::size_t std::hash<DAVProps>::operator()(const DAVProps &p) const noexcept
{
    return RecordHash::of(p.uri, p.user, p.password, p.fileName);
}
