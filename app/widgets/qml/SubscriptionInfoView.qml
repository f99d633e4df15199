// The subscription usage line: a bar of used / total and the text "used / total · expiry";
// nothing when there is no information or the total is 0.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Column {
    id: view
    objectName: "SubscriptionInfoView"

    // {upload, download, total, expire} or null.
    property var info: null
    readonly property bool shown: info !== null && info !== undefined && Number(info.total) > 0
    readonly property string text: {
        L10n.localeName
        return shown ? EmptyStateArt.subscriptionText(info.upload, info.download, info.total, info.expire) : ""
    }

    visible: shown
    spacing: 0
    LinearProgress {
        objectName: "usage"
        width: parent.width
        height: 6
        from: 0
        to: 1
        value: view.shown ? Math.min(1, (Number(view.info.upload) + Number(view.info.download)) / Number(view.info.total)) : 0
    }
    Item { width: 1; height: Theme.tokens.spaceMd }
    Text {
        objectName: "usageText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        text: view.text
        font: Theme.labelMedium.font
        color: Theme.withAlpha(Theme.onSurfaceVariant, 204 / 255)
        elide: Text.ElideRight
    }
    Item { width: 1; height: Theme.tokens.spaceXs }
}
