// A row of the "Mine" page: a settings list item with a leading icon, 16 pixels of horizontal
// padding and a 12-pixel gap after the icon.
import QtQuick
import Orvane.Theme
import Orvane.Widgets
import Orvane.Controls

ListItem {
    id: row
    property string iconName: ""
    width: parent ? parent.width : implicitWidth
    leftPadding: Theme.tokens.spaceXl + leadingIcon.width + Theme.tokens.spaceLg

    Icon {
        id: leadingIcon
        x: Theme.tokens.spaceXl
        anchors.verticalCenter: parent.verticalCenter
        name: row.iconName
    }
}
