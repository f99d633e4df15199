// The JSON readers of the data model. The first byte picks the record; the rest is its JSON. A
// reader either gives a record or fails with AppError; what it gives, its writer writes as JSON
// that reads back (a stable point: writing the record read again gives the same JSON). The
// settings document's damage-absorbing readers never fail for their parts.
#include <functional>

#include "fuzz_check.h"
#include "picked_reader.h"
#include "models/app_setting_props.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "models/core_messages.h"
#include "models/dav_props.h"
#include "models/group.h"
#include "models/hot_key_action.h"
#include "models/log.h"
#include "models/network_props.h"
#include "models/profile.h"
#include "models/proxies_style_props.h"
#include "models/proxy_group.h"
#include "models/rule.h"
#include "models/subscription_info.h"
#include "models/theme_props.h"
#include "models/tracker_info.h"
#include "models/traffic.h"
#include "models/window_props.h"

namespace {

template<typename R>
void readRecord(const Json &json)
{
    const R record = fromJson<R>(json);
    const Json written = toJson(record);
    const Json again = toJson(fromJson<R>(written));
    FUZZ_CHECK(again == written);
}

// Readers whose writer is for display only: reading is all that is checked.
template<typename R>
void readOnly(const Json &json)
{
    (void)fromJson<R>(json);
    (void)toJson(fromJson<R>(json));
}

void readConfig(const Json &json)
{
    const Config config = Config::realFromJson(json);
    const Json written = toJson(config);
    FUZZ_CHECK(toJson(Config::realFromJson(written)) == written);
}

void readDamagedParts(const Json &json)
{
    (void)AppSettingProps::safeFromJson(&json);
    (void)ThemeProps::safeFromJson(&json);
    (void)dashboardWidgetsSafeFormJson(&json);
}

const JsonReaders kReaders = {
    readRecord<AccessControlProps>, readRecord<ActionResult>, readRecord<AppSettingProps>,
    readRecord<ClashConfig>,        readConfig,               readRecord<CoreEvent>,
    readRecord<DAVProps>,           readRecord<Delay>,        readRecord<Dns>,
    readOnly<ExternalProvider>,     readRecord<FallbackFilter>, readRecord<GeoXUrl>,
    readRecord<Group>,              readRecord<HotKeyAction>, readRecord<Log>,
    readRecord<Metadata>,           readRecord<NetworkProps>, readRecord<Profile>,
    readRecord<ProxiesData>,        readRecord<ProxiesStyleProps>, readRecord<Proxy>,
    readRecord<ProxyGroup>,         readRecord<Rule>,         readRecord<SubscriptionInfo>,
    readRecord<TextScale>,          readRecord<ThemeProps>,   readRecord<TrackerInfo>,
    readRecord<Traffic>,            readRecord<Tun>,          readRecord<VpnProps>,
    readRecord<WindowProps>,        readDamagedParts,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return runPickedReader(kReaders, data, size);
}
