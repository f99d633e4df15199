#pragma once

#include <QObject>
#include <QString>

// The text of the open DDNS debug dialog: later reports replace it while the dialog stays open.
class DdnsDebugText : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit DdnsDebugText(QString text, QObject *parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    QString text() const { return m_text; }
    void setText(QString text)
    {
        if (text == m_text)
            return;
        m_text = std::move(text);
        emit textChanged();
    }

signals:
    void textChanged();

private:
    QString m_text;
};
