// The loading card the cloud lists show in place while their first load runs (the same card as
// the loading overlay's, without the barrier).
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit

Rectangle {
    objectName: "cloudLoadingCard"
    width: 132
    height: 112
    radius: 18
    color: Theme.dark ? Theme.withAlpha(CloudColors.overlaySurface, 0.9) : Theme.withAlpha("white", 0.95)
    border.width: 1
    border.color: Theme.dark ? Theme.withAlpha(Theme.onSurface, 0.16) : Theme.withAlpha(Theme.outlineVariant, 0.55)

    CircularProgress {
        anchors.centerIn: parent
        width: 30
        height: 30
        strokeWidth: 2.8
        indeterminate: parent.visible
    }
}
