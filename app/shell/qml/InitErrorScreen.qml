// Start-up failed: the error, its details, a copy button and, for damaged preferences, a repair.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.Shell

Rectangle {
    id: screen
    // Fixed texts: shown before the catalogs are loaded, so they are the product's own texts.
    readonly property string titleText: "Init Failed"
    readonly property string messageText: "The application encountered a critical error during startup and cannot continue."
    readonly property string detailsLabel: "Error Details:"
    readonly property string stackLabel: "Stack Trace:"
    readonly property string copyText: "Copy Details"
    readonly property string copiedText: "Error details copied to clipboard"
    objectName: "InitErrorScreen"
    color: Theme.surface

    property BootstrapViewModel controller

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
            text: screen.titleText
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
                    text: screen.messageText
                    color: Theme.onSurface
                    font: Theme.titleMedium.font
                    wrapMode: Text.Wrap
                }
            }
            Text {
                textFormat: Text.PlainText
                text: screen.detailsLabel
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
                text: screen.stackLabel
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
            text: screen.copyText
            onClicked: {
                screen.controller.copyDetails()
            }
        }
    }

    SnackBar {
        objectName: "copySnackBar"
        // The controller times this notice itself.
        held: screen.controller ? screen.controller.copyNoticeShown : false
        text: screen.copiedText
    }
}
