// Stands in a page that must not be left directly: a back request asks `onPop` (a function
// returning a bool or a promise of one); only true, and only while the scope is still shown,
// lets the navigator pop (the `popConfirmed` signal).
import QtQuick

Item {
    id: scope
    objectName: "CommonPopScope"

    default property alias content: holder.data
    property var onPop: null
    property bool alive: true

    signal popConfirmed()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    function invoke(handler) {
        return handler()
    }

    function requestPop() {
        if (typeof scope.onPop !== "function")
            return
        const answer = scope.invoke(scope.onPop)
        const settle = ok => {
            if (ok === true && scope.alive && scope.visible)
                scope.popConfirmed()
        }
        if (answer && typeof answer.then === "function")
            answer.then(settle)
        else
            settle(answer)
    }

    Component.onDestruction: alive = false
}
