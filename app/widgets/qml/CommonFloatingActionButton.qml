// The extended floating button of a page frame: icon and label while extended, only the icon
// (label faded to 0.4 and shrunk away) while the page's body is scrolled down.
import QtQuick
import Orvane.Widgets
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.Controls

T.Button {
    id: control
    objectName: "CommonFloatingActionButton"
    // Named by its label even while it shows only its icon; a screen reader's press clicks it.
    Accessible.name: control.label
    Accessible.onPressAction: if (control.enabled) control.clicked()

    property string iconName: "add"
    property string label: ""
    // Read from the nearest frame; without one the button counts as extended.
    property bool extended: {
        for (let p = control.parent; p; p = p.parent) {
            if (p.objectName === "CommonScaffold" || p.objectName === "BaseScaffold")
                return p.fabExtended
        }
        return true
    }

    padding: Theme.tokens.spaceXl
    implicitHeight: Theme.tokens.controlHeightLarge
    implicitWidth: leftPadding + rightPadding + implicitContentWidth

    contentItem: Item {
        implicitWidth: childrenRect.width
        implicitHeight: 24
        Row {
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                objectName: "icon"
                name: control.iconName
                color: Theme.onPrimaryContainer
                anchors.verticalCenter: parent.verticalCenter
            }
            Item {
                objectName: "labelBox"
                clip: true
                height: childrenRect.height
                width: control.extended ? (children.length > 0 ? children[0].implicitWidth : 0) : 0
                anchors.verticalCenter: parent.verticalCenter
                Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
                Text {
                    objectName: "label"
                    textFormat: Text.PlainText
                    leftPadding: Theme.tokens.spaceMd
                    text: control.label
                    wrapMode: Text.NoWrap
                    font: Theme.labelLarge.font
                    color: Theme.onPrimaryContainer
                    opacity: control.extended ? 1 : 0.4
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                }
            }
        }
    }
    background: Rectangle {
        radius: Theme.tokens.radiusLg
        color: Theme.primaryContainer
        StateLayer { anchors.fill: parent; tint: Theme.onPrimaryContainer; pressed: control.down; hovered: control.hovered }
    }
}
