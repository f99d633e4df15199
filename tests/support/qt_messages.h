/*
 * Qt takes a plain function as its message handler, so a static one reaches the living instance
 * through a static pointer; one mutex guards that pointer and the lines, as messages can come from
 * any thread.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <QString>
#include <QtGlobal>

// Every Qt message (warnings included) written while it lives, kept whole; the previous handler
// is put back after.
class QtMessages
{
public:
    QtMessages()
    {
        std::lock_guard lock(s_mutex);
        s_current = this;
        m_previous = qInstallMessageHandler(&QtMessages::handle);
    }
    ~QtMessages()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard lock(s_mutex);
        s_current = nullptr;
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(s_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        std::lock_guard lock(s_mutex);
        // A message from another thread can still arrive here after the destructor has cleared the
        // pointer; it is then dropped.
        if (s_current)
            s_current->m_lines.push_back(text.toStdString());
    }

    static inline std::mutex s_mutex;
    static inline QtMessages *s_current = nullptr;
    std::vector<std::string> m_lines;
    QtMessageHandler m_previous = nullptr;
};

