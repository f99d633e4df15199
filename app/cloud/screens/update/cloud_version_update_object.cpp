#include "cloud_version_update_object.h"

#include <QQmlEngine>

#include "cloud/cloud_version_update.h"
#include "cloud/screens/detached.h"
#include "screen_services/screen_services.h"

CloudVersionUpdateObject *CloudVersionUpdateObject::create(QQmlEngine *, QJSEngine *)
{
    static auto *object = new CloudVersionUpdateObject(nullptr);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

void CloudVersionUpdateObject::checkFromUser()
{
    const ScreenServices services = ScreenServices::of(this);
    runDetached(CloudVersionUpdate::checkFromUser(services.cloudRequest, services.cloudVersionStorage),
                "CloudVersionUpdate.checkFromUser");
}
