#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/coalesced_signal.h"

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
    CoalescedSignal m_changed; // declared first: the state's callbacks use it until the end
    std::unique_ptr<LineSelectCardState> m_state;
};
