// The branded splash the root page shows for its first 1200 ms.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Rectangle {
    objectName: "SplashBrandingView"
    color: Theme.surface

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.tokens.spaceXxxl, 420)
        spacing: Theme.tokens.spaceLg

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: Theme.tokens.radiusLgPlus
        }
        Text {
            objectName: "splashWelcome"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.splashWelcome
            color: Theme.onSurface
            font: Theme.headlineSmall.font
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "splashSlogan"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.splashSlogan
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
            wrapMode: Text.Wrap
        }
        CircularProgress {
            objectName: "loadingCard"
            anchors.horizontalCenter: parent.horizontalCenter
            indeterminate: true
        }
    }
}
