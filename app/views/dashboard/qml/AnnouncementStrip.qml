// The operator's announcement: a tinted strip with a speaker (red dot while unread), the title
// and a chevron; a tap opens the announcement dialog.
import QtQuick
import Orvane.Theme
import Orvane.L10n
import Orvane.Controls

Rectangle {
    id: strip
    objectName: "AnnouncementStrip"

    property string text
    property bool unread: false
    signal tapped()

    radius: Theme.tokens.radiusMd
    color: Theme.withAlpha(Theme.primaryContainer, 0.45)
    implicitHeight: Math.max(44, title.implicitHeight + 20)

    Icon {
        id: speaker
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "volume_up"
        size: Theme.tokens.iconSizeLg
        color: Theme.primary
        Rectangle {
            objectName: "announcementDot"
            visible: strip.unread
            width: 9
            height: 9
            radius: width / 2
            color: Theme.tokens.unreadBadge
            x: parent.width - 5
            y: -2
        }
    }
    Text {
        id: title
        objectName: "announcementTitle"
        textFormat: Text.PlainText
        anchors.left: speaker.right
        anchors.leftMargin: Theme.tokens.spaceMdLg
        anchors.right: chevron.left
        anchors.rightMargin: Theme.tokens.spaceMd
        anchors.verticalCenter: parent.verticalCenter
        text: strip.text
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.family: Theme.titleSmall.family
        font.pixelSize: Theme.titleSmall.pixelSize
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    Icon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceLg
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: Theme.tokens.iconSizeLg
        color: Theme.onSurfaceVariant
    }
    PressArea {
        objectName: "announcementArea"
        anchors.fill: parent
        radius: strip.radius
        text: strip.text
        // The red dot, for those who do not see it.
        Accessible.description: strip.unread ? L10n.unread : ""
        onClicked: strip.tapped()
    }
}
