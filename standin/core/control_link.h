#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "yaml_json.h"

// One control connection to the app: newline-delimited JSON in both directions.
class ControlLink : public QObject
{
    Q_OBJECT
public:
    // Receives each line without its line feed, untrimmed.
    using LineHandler = std::function<void(ControlLink &, const QByteArray &)>;

    ControlLink(quint16 port, LineHandler onLine, QObject *parent);

    bool isOpen() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    // Open, or still connecting: the app may have accepted it already, before this process has
    // seen it connect.
    bool isOpenOrOpening() const
    {
        return m_socket && (isOpen() || m_socket->state() == QAbstractSocket::HostLookupState ||
                            m_socket->state() == QAbstractSocket::ConnectingState);
    }
    void writeLine(const QByteArray &line);
    void writeJson(const Json &message)
    {
        writeLine(QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
    void writeRaw(const QByteArray &bytes);
    // Writes the line in twenty pieces spread over `ms` milliseconds, as a slow core sends an answer
    // of megabytes; whatever else is written meanwhile follows it, another slow line as slowly.
    void writeLineSlowly(const QByteArray &line, int ms);
    // Sends `bytes` bytes of filler without a line end, a piece at a time as the app reads them
    // (the stand-in's own memory stays small however many are sent).
    void sendEndlessLine(long long bytes);
    void close();

signals:
    void connected();
    void closed();

private:
    QTcpSocket *m_socket;
    LineHandler m_onLine;
    QByteArray m_buffer;
    bool m_writingSlowly = false;
    QByteArray m_afterSlowLine;
    std::vector<std::pair<QByteArray, int>> m_slowLines;
};
