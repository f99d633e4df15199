#pragma once

// Qt Quick 6.4 reports every item enabled to a screen reader, a disabled button too, and QML has
// no way to say otherwise. Installed once the main window exists, this makes a disabled item
// (one that takes no input, itself or through a parent) report itself disabled; everything else it
// reports stays Qt Quick's own.
void installAccessibleEnabledState();
