// The Windows build is older than the oldest one supported; no way on from here.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Rectangle {
    id: page
    // Fixed texts: shown before the catalogs are loaded, so they are the product's own texts.
    readonly property string titleText: FixedTexts.windowsTooOldTitle
    objectName: "WindowsRuntimePromptPage"
    color: Theme.surface

    property string body: ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: Theme.tokens.spaceXl

        Icon {
            objectName: "promptIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "desktop_windows"
            color: Theme.primary
            size: 56
        }
        Text {
            objectName: "promptTitle"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.titleText
            color: Theme.onSurface
            font: Theme.titleLarge.font
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "promptBody"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.body
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
            wrapMode: Text.Wrap
        }
    }
}
