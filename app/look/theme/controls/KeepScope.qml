// Marks its content as one a lazily built list or page view must keep while `keep` is true
// (the views read KeepScope's `keep` of their delegates).
import QtQuick

Item {
    objectName: "KeepScope"

    default property alias content: holder.data
    property bool keep: false

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
}
