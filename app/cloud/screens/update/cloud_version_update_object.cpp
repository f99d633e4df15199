#include "cloud_version_update_object.h"


#include "cloud/cloud_version_update.h"
#include "cloud/screens/detached.h"
#include "screen_services/screen_services.h"

CloudVersionUpdateObject *CloudVersionUpdateObject::create(QQmlEngine *, QJSEngine *)
{
    // One per engine, which owns it: the check runs on the services of that engine's screens.
    return new CloudVersionUpdateObject(nullptr);
}

void CloudVersionUpdateObject::checkFromUser()
{
    const ScreenServices services = ScreenServices::of(this);
    runDetached(CloudVersionUpdate::checkFromUser(services.cloudRequest, services.cloudVersionStorage),
                "CloudVersionUpdate.checkFromUser");
}
