// The start button: the large round form of the simple layout (with the run time below it) or
// the page's floating button that widens to show the run time while proxying runs.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

Item {
    id: root
    // Fixed texts: symbols and figures, not words.
    readonly property string stoppedTime: "00:00:00"
    objectName: "StartButton"

    property bool simpleStyle: false
    readonly property alias model: vm
    // 0 stopped (play symbol) .. 1 started (pause symbol).
    property real progress: vm.isStart ? 1 : 0
    Behavior on progress { NumberAnimation { duration: 200; easing.type: Easing.OutBack } }

    StartButtonViewModel {
        id: vm
        simpleStyle: root.simpleStyle
    }

    visible: vm.shown
    implicitWidth: !vm.shown ? 0 : root.simpleStyle ? 136 : fab.width
    implicitHeight: !vm.shown ? 0 : root.simpleStyle ? 136 + Theme.tokens.spaceMdLg + runTime.implicitHeight : Theme.tokens.controlHeightLarge

    TextMetrics {
        id: zeroTime
        font.family: Theme.titleMedium.family
        font.pixelSize: Theme.titleMedium.pixelSize
        font.weight: Font.DemiBold
        text: root.stoppedTime
    }

    // ---- large round form
    Rectangle {
        id: circle
        objectName: "startCircle"
        visible: root.simpleStyle
        width: 136
        height: 136
        radius: width / 2
        anchors.horizontalCenter: parent.horizontalCenter
        color: vm.active ? Theme.primaryContainer : Theme.surfaceContainerHigh
        border.width: 1.2
        border.color: vm.active ? Theme.withAlpha(Theme.primary, 0.22) : Theme.withAlpha(Theme.outlineVariant, 0.35)
        scale: vm.active ? 1.0 : 0.97
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        // Soft shadow below the circle, stronger and tinted while active.
        Rectangle {
            z: -1
            anchors.centerIn: parent
            anchors.verticalCenterOffset: vm.active ? Theme.tokens.spaceMd : Theme.tokens.spaceXs
            width: parent.width + (vm.active ? 8 : 2)
            height: width
            radius: width / 2
            color: vm.active ? Theme.withAlpha(Theme.primary, 0.16) : Theme.withAlpha(Theme.shadow, 0.08)
        }
        CircularProgress {
            objectName: "startConnecting"
            anchors.centerIn: parent
            width: 36
            height: 36
            strokeWidth: 3
            indeterminate: true
            visible: vm.connecting
        }
        PlayPauseIcon {
            objectName: "startIcon"
            anchors.centerIn: parent
            size: 46
            progress: root.progress
            color: vm.active ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
            visible: !vm.connecting
        }
        PressArea {
            objectName: "startCircleArea"
            anchors.fill: parent
            radius: width / 2
            text: vm.isStart ? L10n.stop : L10n.start
            onClicked: vm.press()
        }
    }
    Text {
        id: runTime
        objectName: "runTimeText"
        textFormat: Text.PlainText
        visible: root.simpleStyle
        anchors.horizontalCenter: parent.horizontalCenter
        y: 136 + 10
        text: vm.runTimeText
        font.pixelSize: Theme.headlineSmall.pixelSize
        font.weight: Font.ExtraBold
        color: Theme.onSurface
    }

    // ---- floating form
    Rectangle {
        id: fab
        objectName: "startFab"
        visible: !root.simpleStyle
        height: Theme.tokens.controlHeightLarge
        width: Math.min(200, Math.max(56, 56 + (zeroTime.width + Theme.tokens.spaceXl) * Math.max(0, root.progress)))
        radius: Theme.tokens.radiusLg
        color: Theme.primaryContainer
        clip: true
        ElevationShadow { radius: parent.radius }
        PlayPauseIcon {
            objectName: "startFabIcon"
            x: Theme.tokens.spaceXl
            anchors.verticalCenter: parent.verticalCenter
            size: Theme.tokens.iconSize
            progress: root.progress
            color: Theme.onPrimaryContainer
        }
        Text {
            objectName: "fabRunTimeText"
            textFormat: Text.PlainText
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            text: vm.runTimeText
            font.family: Theme.titleMedium.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.DemiBold
            color: Theme.onPrimaryContainer
            opacity: Math.min(1, Math.max(0, root.progress))
        }
        PressArea {
            objectName: "startFabArea"
            anchors.fill: parent
            radius: parent.radius
            text: vm.isStart ? L10n.stop : L10n.start
            onClicked: vm.press()
        }
    }
}
