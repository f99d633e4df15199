// The edit page in its sheet.
import QtQuick
import Orvane.Widgets
import Orvane.L10n
import Orvane.Profiles
import Orvane.Theme

AdaptiveSheetScaffold {
    id: sheet
    objectName: "EditProfileSheet"
    property string profileId
    title: L10n.edit + L10n.profile
    implicitWidth: Theme.tokens.sheetWidth
    function handleBack() { return view.handleBack() }
    EditProfileView {
        id: view
        anchors.fill: parent
        profileId: sheet.profileId
    }
}
