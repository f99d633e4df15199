#pragma once

#include <QColor>

#include "editor_viewport_item.h"

// Marks the find view-model's matches that are in view (the current one stronger), behind the
// text.
class MatchOverlay : public EditorViewportItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor matchColor READ matchColor WRITE setMatchColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY styleChanged FINAL)

public:
    explicit MatchOverlay(QQuickItem *parent = nullptr);

    QColor matchColor() const { return m_matchColor; }
    void setMatchColor(const QColor &color);
    QColor currentColor() const { return m_currentColor; }
    void setCurrentColor(const QColor &color);

    // The rectangles painted now (tests): [{x, y, width, height, current}].
    Q_INVOKABLE QVariantList visibleMarks() const;

    void paint(QPainter *painter) override;

signals:
    void styleChanged();

protected:
    void documentAttached() override;
    // Without matches the strip stays blank while the text changes under it.
    bool paintsNothing() const override;

private:
    template<typename Fn>
    void forVisibleMatches(Fn fn) const;

    QColor m_matchColor{0xFF, 0xD5, 0x4F, 0x80};
    QColor m_currentColor{0xFF, 0x98, 0x00, 0xB0};
};
