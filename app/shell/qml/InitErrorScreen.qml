// Start-up failed: the error, its details, a copy button and, for damaged preferences, a repair.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Shell

Rectangle {
    id: screen
    objectName: "InitErrorScreen"
    color: Theme.surface

    property BootstrapController controller

    Rectangle {
        id: appBar
        objectName: "initErrorAppBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Theme.tokens.controlHeightLarge
        color: Theme.error
        Text {
            objectName: "initErrorTitle"
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: Theme.tokens.spaceXl; verticalCenter: parent.verticalCenter }
            text: "Init Failed"
            color: Theme.onError
            font: Theme.titleLarge.font
        }
    }

    Flickable {
        id: body
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.height + 160
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceXl
            width: body.width - Theme.tokens.spaceXxxl
            spacing: Theme.tokens.spaceLg

            Row {
                width: parent.width
                spacing: Theme.tokens.spaceLg
                Icon {
                    name: "warning"
                    color: Theme.error
                    size: 28
                }
                Text {
                    objectName: "initErrorMessage"
                    textFormat: Text.PlainText
                    width: parent.width - 40
                    text: "The application encountered a critical error during startup and cannot continue."
                    color: Theme.onSurface
                    font: Theme.titleMedium.font
                    wrapMode: Text.Wrap
                }
            }
            Text {
                textFormat: Text.PlainText
                text: "Error Details:"
                color: Theme.onSurface
                font: Theme.titleSmall.font
            }
            Rectangle {
                width: parent.width
                height: errorText.implicitHeight + Theme.tokens.spaceXxl
                radius: Theme.tokens.radiusSm
                color: Theme.withAlpha(Theme.error, 0.1)
                TextEdit {
                    id: errorText
                    objectName: "initErrorDetails"
                    x: Theme.tokens.spaceLg
                    y: Theme.tokens.spaceLg
                    width: parent.width - Theme.tokens.spaceXxl
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: screen.controller ? screen.controller.errorText : ""
                    color: Theme.onSurface
                    font: Theme.bodyMedium.font
                }
            }
            Text {
                textFormat: Text.PlainText
                text: "Stack Trace:"
                color: Theme.onSurface
                font: Theme.titleSmall.font
            }
            Rectangle {
                width: parent.width
                height: stackText.implicitHeight + Theme.tokens.spaceXxl
                radius: Theme.tokens.radiusSm
                color: Theme.withAlpha(Theme.outline, 0.15)
                TextEdit {
                    id: stackText
                    objectName: "initErrorStack"
                    x: Theme.tokens.spaceLg
                    y: Theme.tokens.spaceLg
                    width: parent.width - Theme.tokens.spaceXxl
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: screen.controller ? screen.controller.stackText : ""
                    color: Theme.onSurfaceVariant
                    font.family: "JetBrains Mono"
                    font.pixelSize: Theme.bodySmall.pixelSize
                }
            }
        }
    }

    Column {
        anchors { right: parent.right; bottom: parent.bottom; margins: Theme.tokens.spaceXl }
        spacing: Theme.tokens.spaceLg

        FilledButton {
            objectName: "repairButton"
            anchors.right: parent.right
            visible: screen.controller !== null && screen.controller.offersRepair
            enabled: !(screen.controller && screen.controller.repairing)
            iconName: screen.controller && screen.controller.repairing ? "" : "build"
            text: screen.controller && screen.controller.repairing ? "Repairing…" : "Repair & Retry"
            onClicked: screen.controller.repairAndRetry()
        }
        FilledButton {
            objectName: "copyDetailsButton"
            anchors.right: parent.right
            containerColor: Theme.error
            contentColor: Theme.onError
            iconName: "content_copy"
            text: "Copy Details"
            onClicked: {
                screen.controller.copyDetails()
            }
        }
    }

    Rectangle {
        objectName: "copySnackBar"
        visible: screen.controller ? screen.controller.copyNoticeShown : false
        anchors { left: parent.left; bottom: parent.bottom; margins: Theme.tokens.spaceXl }
        width: snackText.implicitWidth + Theme.tokens.spaceXxxl
        height: Theme.tokens.controlHeight
        radius: Theme.tokens.radiusXs
        color: Theme.inverseSurface
        Text {
            id: snackText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "Error details copied to clipboard"
            color: Theme.onInverseSurface
            font: Theme.bodyMedium.font
        }
    }
}
