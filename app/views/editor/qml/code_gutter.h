#pragma once

#include <QColor>
#include <QFont>

#include "editor_viewport_item.h"

// The line-number gutter with the fold-marker column: one number per document line at the top of
// that line's (possibly wrapped) block, and a marker beside every line that opens a block.
class CodeGutter : public EditorViewportItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor numberColor READ numberColor WRITE setNumberColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(qreal numbersWidth READ numbersWidth NOTIFY numbersWidthChanged FINAL)
    Q_PROPERTY(int foldColumnWidth READ foldColumnWidth CONSTANT FINAL)

public:
    explicit CodeGutter(QQuickItem *parent = nullptr);

    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor numberColor() const { return m_numberColor; }
    void setNumberColor(const QColor &color);
    QColor markerColor() const { return m_markerColor; }
    void setMarkerColor(const QColor &color);
    qreal numbersWidth() const;
    int foldColumnWidth() const;

    // What the gutter shows now, for tests: line number -> top in item coordinates, and the
    // numbers of the lines that carry a fold marker.
    Q_INVOKABLE QVariantList visibleLines() const;
    // The line (counted from 1) whose fold marker sits at y (item coordinates), or 0.
    Q_INVOKABLE int foldLineAt(qreal y) const;

    void paint(QPainter *painter) override;

signals:
    void styleChanged();
    void numbersWidthChanged();

protected:
    void documentAttached() override;

private:
    QFont m_font;
    QColor m_numberColor{0x9D, 0x9D, 0x9F};
    QColor m_markerColor{0x9D, 0x9D, 0x9F};
};
