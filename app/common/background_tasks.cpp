#include "background_tasks.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "common/yaml.h"

// The futures are built in their own statements: g++ 12 frees captured strings twice when
// QtConcurrent::run is awaited inside the same full expression.

QCoro::Task<nlohmann::ordered_json> makeRealProfileTask(RealProfileInput input)
{
    auto future = QtConcurrent::run([copy = std::move(input)] { return makeRealProfile(copy); });
    co_return co_await future;
}

QCoro::Task<std::string> encodeYamlTask(nlohmann::ordered_json map)
{
    auto future = QtConcurrent::run([copy = std::move(map)] { return Yaml::encode(copy); });
    co_return co_await future;
}
