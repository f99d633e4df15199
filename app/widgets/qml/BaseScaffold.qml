// The short page frame: a title, actions and a body, never loading.
import QtQuick
import Orvane.Widgets

CommonScaffold {
    objectName: "BaseScaffold"
    loading: false
}
