#pragma once

#include <QObject>

class QQuickItem;
class QQuickWindow;

// Keeps the control the keyboard moves to in view: when Tab or an arrow key brings the keyboard
// to an item lying partly outside a scrolled area it belongs to, that area scrolls just enough to
// show it (each enclosing area in turn). A list that builds its rows as they come into view then
// builds the next ones, so the next Tab finds them: without this, Tab stopped at the last row on
// the screen and the rest of a long page was out of the keyboard's reach.
class FocusReveal final : public QObject
{
public:
    explicit FocusReveal(QQuickWindow *window);

    // Scrolls the areas around `item` so that all of it shows (as much as fits).
    static void reveal(QQuickItem *item);
};
