// A card of the theme page: a header (icon, title, actions) and the section's body 16 pixels below.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Column {
    id: card
    property string label: ""
    property string icon: ""
    property alias actions: header.actions
    default property alias body: holder.data
    width: parent ? parent.width : implicitWidth
    spacing: 0
    InfoHeader {
        id: header
        width: parent.width
        label: card.label
        icon: card.icon
        bottomPadding: 0
    }
    Item { width: 1; height: Theme.tokens.spaceXl }
    Item {
        id: holder
        width: parent.width
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
