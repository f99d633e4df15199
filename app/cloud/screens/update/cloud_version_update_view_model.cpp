#include "cloud_version_update_view_model.h"


#include "cloud/cloud_version_update.h"
#include "cloud/screens/detached.h"
#include "screen_services/screen_services.h"

CloudVersionUpdateViewModel *CloudVersionUpdateViewModel::create(QQmlEngine *, QJSEngine *)
{
    // One per engine, which owns it: the check runs on the services of that engine's screens.
    return new CloudVersionUpdateViewModel(nullptr);
}

void CloudVersionUpdateViewModel::checkFromUser()
{
    const ScreenServices services = ScreenServices::of(this);
    runDetached(CloudVersionUpdate::checkFromUser(services.cloudRequest, services.cloudVersionStorage),
                "CloudVersionUpdate.checkFromUser");
}
