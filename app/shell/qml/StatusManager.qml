// Draws the child and, over it near the top, the status notice on screen.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Shell

Manager {
    id: manager
    objectName: "StatusManager"

    readonly property var shown: Shell.notices.shown
    readonly property var notice: shown.length > 0 ? shown[shown.length - 1] : null

    Item {
        id: band
        objectName: "statusBand"
        z: 100
        x: Theme.tokens.spaceLg
        y: Shell.notices.topOffset + Theme.tokens.spaceMd
        width: manager.width - Theme.tokens.spaceXxl
        height: card.visible ? card.height : 0
        Behavior on height { NumberAnimation { duration: 100 } }

        Rectangle {
            id: card
            objectName: "statusNotice"
            property string noticeId: manager.notice ? manager.notice.id : ""
            visible: manager.notice !== null
            anchors.right: parent.right
            anchors.rightMargin: -drag.translation.x
            width: Math.min(500, band.width)
            height: Math.max(Theme.tokens.controlHeight, row.implicitHeight + Theme.tokens.spaceXxl)
            radius: Theme.tokens.radiusMd
            color: Theme.surfaceContainerHigh
            border.color: Theme.withAlpha(Theme.outline, 0.2)
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }

            // Swiping the card away cancels the notice.
            DragHandler {
                id: drag
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: {
                    if (!active && Math.abs(translation.x) > card.width / 3)
                        Shell.notices.cancel(card.noticeId)
                }
            }

            Row {
                id: row
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.tokens.spaceLg }
                spacing: Theme.tokens.spaceMd
                Text {
                    objectName: "statusNoticeText"
                    textFormat: Text.PlainText
                    width: row.width - (action.visible ? action.width + row.spacing : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: manager.notice ? manager.notice.text : ""
                    color: Theme.onSurface
                    font: Theme.bodyMedium.font
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                CommonMinFilledButtonTheme {
                    id: action
                    anchors.verticalCenter: parent.verticalCenter
                    visible: manager.notice !== null && manager.notice.actionLabel.length > 0
                    TonalButton {
                        objectName: "statusNoticeAction"
                        text: manager.notice ? manager.notice.actionLabel : ""
                        onClicked: Shell.notices.triggerAction(card.noticeId)
                    }
                }
            }
        }
    }
}
