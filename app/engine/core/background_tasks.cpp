#include "background_tasks.h"

#include "common/background.h"
#include "common/yaml.h"

// Each task is built in its own statement before it is awaited (g++ 12 and temporaries inside a
// co_await expression, see common/background.h).

QCoro::Task<nlohmann::ordered_json> makeRealProfileTask(RealProfileInput input)
{
    auto task = runInBackground([copy = std::move(input)] { return makeRealProfile(copy); });
    co_return co_await std::move(task);
}

QCoro::Task<std::string> encodeYamlTask(nlohmann::ordered_json map)
{
    auto task = runInBackground([copy = std::move(map)] { return Yaml::encode(copy); });
    co_return co_await std::move(task);
}
