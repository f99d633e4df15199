#pragma once

#include <deque>

#include "picker.h"

// Hands out queued picks (nothing when the queue is empty, as if cancelled).
class RecordingPicker final : public Picker
{
public:
    QCoro::Task<std::optional<PickedFile>> pickerFile() override { co_return next(); }

    std::deque<std::optional<PickedFile>> picks;
    int pickCount = 0;

protected:
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return next(); }

private:
    std::optional<PickedFile> next()
    {
        ++pickCount;
        if (picks.empty())
            return std::nullopt;
        auto pick = picks.front();
        picks.pop_front();
        return pick;
    }
};

// Answers every image with the same codes.
class FixedQrCodeDecoder final : public QrCodeDecoder
{
public:
    explicit FixedQrCodeDecoder(std::vector<std::string> codes) : m_codes(std::move(codes)) {}
    std::vector<std::string> decode(const QByteArray &) override { return m_codes; }

private:
    std::vector<std::string> m_codes;
};
