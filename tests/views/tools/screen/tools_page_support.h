#pragma once

#include <QByteArray>
#include <QVariant>

#include "screen_kit.h"
#include "views/tools/qml/tools_view_model.h"

// The "Mine" page as the first page of a navigator without motion, over `model`, which the page
// owns once it has loaded.
inline bool loadToolsPage(ScreenKit::Scene &scene, ToolsViewModel *model)
{
    const QByteArray qml = "import QtQuick\nimport Orvane.Widgets\nimport Orvane.Tools\n"
                           "BaseNavigator { objectName: \"testNavigator\"; animated: false;"
                           " property var toolsModel; initialPage: Component { ToolsPage { model: toolsModel } } }\n";
    if (!scene.loadSource(qml, {{QStringLiteral("toolsModel"), QVariant::fromValue<QObject *>(model)}}))
        return false;
    model->setParent(scene.page());
    scene.settle(50, 3000);
    return true;
}
