// The DDNS smart-detection status beside the page title: a glowing dot in the status colour.
import QtQuick
import Orvane.Dashboard
import Orvane.Theme
import Orvane.Controls

Item {
    id: indicator
    objectName: "DdnsStatusIndicator"

    readonly property color color: ddns.color

    DdnsIndicatorViewModel { id: ddns }
    visible: ddns.enabled
    implicitWidth: 24
    implicitHeight: 24
    property color shown: color
    Behavior on shown { ColorAnimation { duration: 280; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.centerIn: parent
        width: 20
        height: 20
        radius: width / 2
        color: Theme.withAlpha(indicator.shown, 0.18)
    }
    Rectangle {
        objectName: "ddnsRing"
        anchors.centerIn: parent
        width: 14
        height: 14
        radius: width / 2
        color: Theme.withAlpha(indicator.shown, 0.10)
        border.width: 1
        border.color: Theme.withAlpha(indicator.shown, 0.85)
    }
    Rectangle {
        objectName: "ddnsDot"
        anchors.centerIn: parent
        width: 5
        height: 5
        radius: width / 2
        color: indicator.shown
    }
    PressArea {
        objectName: "ddnsArea"
        anchors.fill: parent
        radius: width / 2
        text: ddns.statusText
        onClicked: ddns.tap()
    }
}
