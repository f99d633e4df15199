#include "core_message_decoder.h"

#include "common/app_error.h"

namespace CoreMessageDecoder {

std::optional<QByteArrayView> lineText(QByteArrayView line)
{
    if (!line.isValidUtf8())
        return std::nullopt;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isSpace(line[first]))
        ++first;
    while (last > first && isSpace(line[last - 1]))
        --last;
    return QByteArrayView(line.constData() + first, last - first);
}

ActionResult result(Json json)
{
    if (!json.is_object())
        throw AppError("the line is not a JSON object");
    Json data;
    if (auto it = json.find("data"); it != json.end()) {
        data = std::move(*it);
        *it = nullptr;
    }
    // The id is moved out too (the reader would copy it); an id of another type stays for the
    // reader to refuse.
    std::optional<std::string> id;
    if (auto it = json.find("id"); it != json.end() && it->is_string()) {
        id = std::move(it->get_ref<std::string &>());
        *it = nullptr;
    }
    ActionResult result = fromJson<ActionResult>(json);
    result.data = std::move(data);
    if (id)
        result.id = std::move(id);
    return result;
}

DecodedLine decode(QByteArrayView line)
{
    DecodedLine out;
    const std::optional<QByteArrayView> text = lineText(line);
    if (!text) {
        out.readError = "FormatException: Invalid UTF-8 byte sequence";
        return out;
    }
    // Whatever the reader or the record refuses (a syntax error, a number beyond a double, a
    // value of the wrong type) is this line's format error: the line comes from outside.
    Json json;
    try {
        json = Json::parse(text->begin(), text->end());
    } catch (const std::exception &e) {
        out.parseError = e.what();
        return out;
    }
    try {
        out.result = result(std::move(json));
    } catch (const std::exception &e) {
        out.parseError = e.what();
    }
    return out;
}

bool isEvent(const ActionResult &result)
{
    return result.id && result.id->empty();
}

CoreEvent event(const ActionResult &result)
{
    if (!result.data.is_object())
        throw AppError("event data is not an object");
    return fromJson<CoreEvent>(result.data);
}

} // namespace CoreMessageDecoder
