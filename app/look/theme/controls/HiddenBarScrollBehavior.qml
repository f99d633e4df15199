// The application's scrolling without any scroll bar: a Flickable that stops at its bounds.
import QtQuick

Flickable {
    objectName: "HiddenBarScrollBehavior"
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.AutoFlickIfNeeded
    clip: true
}
