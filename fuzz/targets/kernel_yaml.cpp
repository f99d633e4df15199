// The kernel-configuration writer. Any JSON object is written as YAML that reads back equal: the
// same keys in the same order, strings as strings (never turned into numbers, booleans or null),
// numbers, booleans and null as themselves.
#include <cstdlib>

#include "common/yaml.h"
#include "fuzz_check.h"
#include "yaml_compare.h"

namespace {

using Json = nlohmann::ordered_json;

bool readsBackAs(const Json &value, const YAML::Node &node)
{
    if (value.is_object()) {
        if (!node.IsMap() || node.size() != value.size())
            return false;
        auto it = node.begin();
        for (const auto &[key, item] : value.items()) {
            if (!it->first.IsScalar() || it->first.Scalar() != key || !readsBackAs(item, it->second))
                return false;
            ++it;
        }
        return true;
    }
    if (value.is_array()) {
        if (!node.IsSequence() || node.size() != value.size())
            return false;
        std::size_t i = 0;
        for (const auto &item : value) {
            if (!readsBackAs(item, node[i++]))
                return false;
        }
        return true;
    }
    if (value.is_null())
        return node.IsNull();
    if (!node.IsScalar())
        return false;
    if (value.is_string())
        return node.Tag() == "!" && node.Scalar() == value.get_ref<const std::string &>();
    if (node.Tag() != "?")
        return false; // a quoted number or boolean would read as a string
    if (value.is_boolean())
        return node.Scalar() == (value.get<bool>() ? "true" : "false");
    if (value.is_number_integer() && value.is_number_unsigned())
        return std::strtoull(node.Scalar().c_str(), nullptr, 10) == value.get<std::uint64_t>();
    if (value.is_number_integer())
        return std::strtoll(node.Scalar().c_str(), nullptr, 10) == value.get<std::int64_t>();
    return std::strtod(node.Scalar().c_str(), nullptr) == value.get<double>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Json value = Json::parse(data, data + size, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return 0;
    const std::string written = Yaml::encode(value);
    const auto read = loadYaml(written);
    if (!read) {
        std::fprintf(stderr, "written text does not read back:\n%s\n", written.c_str());
        FUZZ_CHECK(read.has_value());
    }
    if (!readsBackAs(value, *read)) {
        std::fprintf(stderr, "written text reads back different:\n%s\n", written.c_str());
        FUZZ_CHECK(false);
    }
    return 0;
}
