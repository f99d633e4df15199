#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ScreenKit {

// Before the application object exists: a real X display (xvfb-run, Mesa GL: effects render)
// when there is one, the offscreen platform (software renderer: no shader effects) otherwise.
// An explicit QT_QPA_PLATFORM wins.
inline void choosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? QByteArray("offscreen") : QByteArray("xcb"));
}

} // namespace ScreenKit
