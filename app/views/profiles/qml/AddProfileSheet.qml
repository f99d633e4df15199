// The add page in its sheet (a side sheet on wide layouts, a page on mobile).
import QtQuick
import Orvane.Widgets
import Orvane.L10n
import Orvane.Profiles
import Orvane.Theme

AdaptiveSheetScaffold {
    objectName: "AddProfileSheet"
    title: L10n.add + L10n.profile
    implicitWidth: Theme.tokens.sheetWidth
    AddProfileView {
        anchors.fill: parent
    }
}
