// The cloud pages' header: 76 high on the theme's surface, the title centred (weight 600), and a
// back button 20 below the top. The button runs the page's own back action when it has one,
// otherwise it closes the page the bar stands in.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.CloudKit

Rectangle {
    id: bar
    objectName: "CloudAppBar"

    property string title: ""
    // Set when the page has its own back action (backRequested); otherwise the button closes
    // the page the bar stands in.
    property bool hasBackAction: false
    // Items at the right of the bar, beside the back button's height.
    property alias actions: actionRow.data

    signal backRequested()

    implicitHeight: 76
    height: 76
    color: Theme.surface

    Text {
        objectName: "cloudAppBarTitle"
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20 + (48 - height) / 2
        width: Math.min(implicitWidth, parent.width - 2 * Math.max(64, actionRow.width + 12))
        elide: Text.ElideRight
        text: bar.title
        visible: text.length > 0
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.family: Theme.titleLarge.family
        font.pixelSize: Theme.titleLarge.pixelSize
        font.weight: 600
        color: Theme.onSurface
    }

    IconButton {
        objectName: "cloudAppBarBack"
        x: 4
        y: 20
        width: 48
        height: 48
        text: L10n.back
        onClicked: {
            if (bar.hasBackAction)
                bar.backRequested();
            else
                bar.BaseNavigator.pop(undefined);
        }
        CloudThemeAsset {
            anchors.centerIn: parent
            width: 22
            height: 22
            assetPath: "icon_back.png"
            tintLight: true
            tintDark: true
        }
    }

    Row {
        id: actionRow
        objectName: "cloudAppBarActions"
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceMd
        y: 20
        height: 48
        spacing: Theme.tokens.spaceXs
    }
}
