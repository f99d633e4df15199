#pragma once

#include "models/json_reader.h"

// Writers emit every key of a record in its field order; an absent optional value is null.
// JsonWrite::value turns any field into JSON; nested records use their own `toJson` overload.
namespace JsonWrite {

template <typename T>
Json value(const T &field)
{
    if constexpr (std::is_same_v<T, Json>) {
        return field;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        return Json(field);
    } else if constexpr (AppEnum<T>) {
        return enumToJson(field);
    } else if constexpr (JsonRead::IsOptional<T>::value) {
        return field ? value(*field) : Json(nullptr);
    } else if constexpr (JsonRead::IsOrderedMap<T>::value || JsonRead::IsStdMap<T>::value) {
        Json object = Json::object();
        for (const auto &[key, entry] : field)
            object[key] = value(entry);
        return object;
    } else if constexpr (JsonRead::IsVector<T>::value) {
        Json array = Json::array();
        for (const auto &element : field)
            array.push_back(value(element));
        return array;
    } else {
        return toJson(field);
    }
}

} // namespace JsonWrite
