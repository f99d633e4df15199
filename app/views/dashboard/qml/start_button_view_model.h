#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/coalesced_signal.h"

class StartButtonLogic;

// The start button's state for QML; `simpleStyle` (the large round form, which also switches the
// system proxy on when it starts) is fixed when the component is created.
class StartButtonViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool simpleStyle READ simpleStyle WRITE setSimpleStyle NOTIFY changed)
    Q_PROPERTY(bool isStart READ isStart NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString runTimeText READ runTimeText NOTIFY changed)

public:
    explicit StartButtonViewModel(QObject *parent = nullptr);
    ~StartButtonViewModel() override;

    void classBegin() override {}
    void componentComplete() override;

    bool simpleStyle() const { return m_simpleStyle; }
    void setSimpleStyle(bool simple);
    bool isStart() const;
    bool active() const;
    bool connecting() const;
    bool shown() const;
    QString runTimeText() const;

    Q_INVOKABLE void press();

signals:
    void changed();

private:
    CoalescedSignal m_changed; // declared first: the logic's callbacks use it until the end
    bool m_simpleStyle = false;
    std::unique_ptr<StartButtonLogic> m_state;
};
