#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/coalesced_signal.h"

class LineSelectCardLogic;

// The line card's state for QML: on its engine's services from classBegin; before that on none
// (loading).
class LineSelectCardViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    explicit LineSelectCardViewModel(QObject *parent = nullptr);
    ~LineSelectCardViewModel() override;
    void classBegin() override;
    void componentComplete() override {}

    QString text() const;
    bool loading() const;

    // The card's first frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE void tap();

signals:
    void changed();

private:
    CoalescedSignal m_changed; // declared first: the logic's callbacks use it until the end
    std::unique_ptr<LineSelectCardLogic> m_state;
};
