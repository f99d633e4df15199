// The loading card of the cloud screens: a spinner on a rounded card, in the overlay above the
// window, centred over a page body while it loads, and in place of a list while its first load
// runs. Its colours are the cloud palette's (in a dark theme the card is the light inverse surface
// and its spinner a colour that reads on it).
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit

Rectangle {
    objectName: "cloudLoadingCard"
    width: 132
    height: 112
    radius: Theme.tokens.radiusLgPlus
    color: CloudColors.loadingCard
    border.width: 1
    border.color: CloudColors.loadingCardBorder
    CircularProgress {
        objectName: "cloudLoadingSpinner"
        anchors.centerIn: parent
        width: 30
        height: 30
        strokeWidth: 2.8
        indeterminate: parent.visible
        color: CloudColors.loadingSpinner
        trackColor: Theme.withAlpha(color, 0.2)
    }
}
