// The bootstrap's screen: one page per phase of the start-up sequence, then the application.
import QtQuick
import Orvane.Theme
import Orvane.Shell

Item {
    id: root
    objectName: "ApplicationBootstrap"

    readonly property BootstrapViewModel controller: Shell.bootstrap
    readonly property int phase: controller ? controller.phase : BootstrapViewModel.Loading

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Loader {
        id: phaseLoader
        objectName: "bootstrapPhase"
        anchors.fill: parent
        sourceComponent: {
            switch (root.phase) {
            case BootstrapViewModel.WindowsUnsupported: return windowsPrompt
            case BootstrapViewModel.VcRequired: return vcPrompt
            case BootstrapViewModel.Error: return errorScreen
            case BootstrapViewModel.Ready: return application
            default: return splash
            }
        }
    }

    Component {
        id: splash
        StartupSplash {}
    }
    Component {
        id: windowsPrompt
        WindowsRuntimePromptPage {
            body: Shell.bootstrap ? Shell.bootstrap.windowsPromptBody : ""
        }
    }
    Component {
        id: vcPrompt
        VcRedistPromptPage {
            onDownload: Shell.bootstrap.openRuntimeDownload()
            onSkip: Shell.bootstrap.skipRuntimeCheck()
        }
    }
    Component {
        id: errorScreen
        InitErrorScreen {
            controller: Shell.bootstrap
        }
    }
    Component {
        id: application
        Application {}
    }
}
