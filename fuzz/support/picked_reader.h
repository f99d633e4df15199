#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/app_error.h"
#include "models/json_reader.h"

using JsonReaders = std::vector<std::function<void(const Json &)>>;

// The first byte picks the reader, the rest is the JSON it reads. Text that is not JSON is passed
// over, and a reader refusing its input with AppError is doing its job: anything else it does
// (a crash, a broken FUZZ_CHECK) ends the run.
inline int runPickedReader(const JsonReaders &readers, const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto &reader = readers[data[0] % readers.size()];
    const Json json = Json::parse(data + 1, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    try {
        reader(json);
    } catch (const AppError &) {
    }
    return 0;
}
