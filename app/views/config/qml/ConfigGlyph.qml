// The leading icon of a configuration row, by its Material name (`name`).
import QtQuick
import Orvane.Controls

Icon {
}
