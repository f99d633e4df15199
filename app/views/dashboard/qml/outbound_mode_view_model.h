#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class OutboundModeLogic;

// The outbound mode for both mode cards and the sheet: modes by name ("rule", "global", "direct").
// On its engine's services from classBegin; before that on none (the default mode, no changes).
class OutboundModeViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QStringList modes READ modes CONSTANT)

public:
    explicit OutboundModeViewModel(QObject *parent = nullptr);
    ~OutboundModeViewModel() override;
    void classBegin() override;
    void componentComplete() override {}

    QString mode() const;
    QStringList modes() const;

    Q_INVOKABLE QString descriptionKey(const QString &mode) const;
    Q_INVOKABLE QString icon(const QString &mode) const;
    Q_INVOKABLE void choose(const QString &mode);
    // picked: the mode the sheet closed with, or null.
    Q_INVOKABLE void sheetClosed(const QString &openedWith, const QVariant &picked);

signals:
    void changed();

private:
    std::unique_ptr<OutboundModeLogic> m_state;
};
