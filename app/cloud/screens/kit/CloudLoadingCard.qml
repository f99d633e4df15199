// The loading card of the cloud screens: a spinner on a rounded card, in the overlay above the
// window, centred over a page body while it loads, and in place of a list while its first load
// runs. In a dark theme the card is the light inverse surface, so its spinner takes the inverse
// primary colour (the dark theme's own primary is light too and would barely show on it).
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit

Rectangle {
    objectName: "cloudLoadingCard"
    width: 132
    height: 112
    radius: Theme.tokens.radiusLgPlus
    color: CloudColors.loadingCardSurface
    border.width: 1
    border.color: Theme.dark ? Theme.withAlpha(Theme.onSurface, 0.16) : Theme.withAlpha(Theme.outlineVariant, 0.55)
    CircularProgress {
        objectName: "cloudLoadingSpinner"
        anchors.centerIn: parent
        width: 30
        height: 30
        strokeWidth: 2.8
        indeterminate: parent.visible
        color: Theme.dark ? Theme.inversePrimary : Theme.primary
        trackColor: Theme.withAlpha(color, 0.2)
    }
}
