// The shape every manager of the stack shares: it wraps its child and shows nothing of its own.
import QtQuick

Item {
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
    }
}
