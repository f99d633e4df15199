// Puts a floating action button inside a margin of 16 on every side.
import QtQuick
import Orvane.Theme

Item {
    objectName: "FloatWrapper"

    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + Theme.tokens.spaceXxxl
    implicitHeight: holder.childrenRect.height + Theme.tokens.spaceXxxl

    Item {
        id: holder
        x: Theme.tokens.spaceXl
        y: Theme.tokens.spaceXl
        width: parent.width - Theme.tokens.spaceXxxl
        height: parent.height - Theme.tokens.spaceXxxl
    }
}
