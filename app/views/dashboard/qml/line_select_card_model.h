#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LineSelectCardState;

// The line card's state for QML.
class LineSelectCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    explicit LineSelectCardModel(QObject *parent = nullptr);
    ~LineSelectCardModel() override;

    QString text() const;
    bool loading() const;

    // The card's first frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE void tap();

signals:
    void changed();

private:
    void queueChanged();

    bool m_changeQueued = false;
    std::unique_ptr<LineSelectCardState> m_state;
};
