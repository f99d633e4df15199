// The profiles page: one card per profile in a grid (280 px per column), sync all, the sort
// sheet, and the floating button that opens the add page.
// Not a bound-components file: Qt 6.4's Loader makes its item in a context of its own, which a
// bound inline component refuses ("Cannot instantiate bound component outside its creation
// context"), and the page's content would never appear.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Editor
import Orvane.Profiles

CommonScaffold {
    id: page
    objectName: "ProfilesView"

    property string label: "profiles"
    property string sheetType: ""
    property var model: null
    readonly property var profiles: model ? model.profiles : []

    title: L10n.profiles
    loading: model ? model.loading : false

    function openAdd() {
        page.BaseNavigator.openExtend(Routes.url("AddProfileSheet"), {}, null, {})
    }
    function openSort() {
        page.BaseNavigator.openSheet(Routes.url("ReorderableProfilesSheet"),
                                               { profiles: page.profiles, model: page.model }, null, {})
    }

    actions: [
        IconButton {
            objectName: "syncAllButton"
            Accessible.name: L10n.sync
            visible: page.profiles.length > 0
            iconName: "sync"
            onClicked: page.model.syncAllProfiles()
        },
        IconButton {
            objectName: "sortButton"
            Accessible.name: L10n.profilesSort
            visible: page.profiles.length > 0
            iconName: "sort"
            iconSize: 26
            onClicked: page.openSort()
        }
    ]

    floatingActionButton: CommonFloatingActionButton {
        objectName: "addProfileButton"
        iconName: "add"
        label: L10n.addProfile
        onClicked: page.openAdd()
    }

    // The loaded item reaches the page and the view-model by their ids.
    // qmllint disable unqualified
    Loader {
        id: loader
        anchors.fill: parent
        active: ProfileServices.available()
        sourceComponent: Item {
            ProfilesViewModel { id: profilesViewModel }
            Component.onCompleted: page.model = profilesViewModel

            NullStatus {
                anchors.fill: parent
                visible: profilesViewModel.profiles.length === 0
                label: L10n.nullProfileDesc
                illustration: "profile"
            }
            Flickable {
                id: grid
                objectName: "profilesGrid"
                anchors.fill: parent
                visible: profilesViewModel.profiles.length > 0
                readonly property int columns: Math.max(1, profilesViewModel.columns)
                readonly property real cellWidth: (width - Theme.tokens.spaceXxxl - (columns - 1) * 14) / columns
                contentHeight: flow.height + Theme.tokens.spaceXl + Theme.tokens.fabClearance
                boundsBehavior: Flickable.StopAtBounds
                Flow {
                    id: flow
                    x: Theme.tokens.spaceXl
                    y: Theme.tokens.spaceXl
                    width: grid.width - Theme.tokens.spaceXxxl
                    spacing: 14
                    Repeater {
                        model: profilesViewModel.profiles
                        ProfileItem {
                            required property var modelData
                            width: grid.cellWidth
                            profile: modelData
                            model: profilesViewModel
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
