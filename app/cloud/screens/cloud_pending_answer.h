#pragma once

#include <optional>

#include <QVariant>

#include "common/completer.h"

// A yes/no question a screen controller puts to its page and awaits: the page shows its dialog
// when asked and hands the dialog's result back. True and false are answers; anything else (the
// dialog closed another way) and a question left open when the controller goes away give none.
// Code awaiting an answer must stop without touching its controller unless the answer is true,
// since "none" may arrive while the controller is being destroyed.
class CloudPendingAnswer
{
public:
    CloudPendingAnswer() = default;
    CloudPendingAnswer(const CloudPendingAnswer &) = delete;
    CloudPendingAnswer &operator=(const CloudPendingAnswer &) = delete;
    ~CloudPendingAnswer() { settle(std::nullopt); }

    // Opens a question; an earlier one still open is answered with none.
    Future<std::optional<bool>> open()
    {
        settle(std::nullopt);
        m_pending.emplace();
        return m_pending->future();
    }

    void answer(const QVariant &result)
    {
        if (result.typeId() == QMetaType::Bool)
            settle(result.toBool());
        else
            settle(std::nullopt);
    }

    bool isOpen() const { return m_pending.has_value(); }

private:
    void settle(std::optional<bool> value)
    {
        if (!m_pending)
            return;
        Completer<std::optional<bool>> done = std::move(*m_pending);
        m_pending.reset();
        done.complete(value);
    }

    std::optional<Completer<std::optional<bool>>> m_pending;
};
