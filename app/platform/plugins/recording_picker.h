#pragma once

#include <deque>

#include "picker.h"

// Hands out queued picks (nothing when the queue is empty, as if cancelled) and records saves.
class RecordingPicker final : public Picker
{
public:
    QCoro::Task<std::optional<PickedFile>> pickerFile(bool withData = true) override
    {
        auto pick = next();
        if (pick && !withData)
            pick->bytes.clear();
        co_return pick;
    }
    QCoro::Task<std::optional<std::string>> saveFile(std::string suggestedName, QByteArray content) override
    {
        checkSuggestedName(suggestedName);
        saved.push_back(PickedFile{suggestedName, content});
        co_return std::optional<std::string>(savePath);
    }

    std::deque<std::optional<PickedFile>> picks;
    int pickCount = 0;
    std::vector<PickedFile> saved;
    // What a save answers: nothing as if cancelled.
    std::optional<std::string> savePath;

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
    std::vector<std::string> decode(const PickedFile &) override { return m_codes; }

private:
    std::vector<std::string> m_codes;
};
