// The control channel's message decoder, fed one line: the text check, the JSON reader, the
// answer/event record and the readers of each event's data. Every failure must be AppError (a
// JSON syntax error is the reader's own); anything else escaping is a fault.
#include "core/core_message_decoder.h"
#include "fuzz_check.h"
#include "models/log.h"
#include "models/tracker_info.h"

namespace {

void readEventData(const CoreEvent &event)
{
    switch (event.type) {
    case CoreEventType::log:
        (void)fromJson<Log>(event.data);
        break;
    case CoreEventType::delay:
        (void)fromJson<Delay>(event.data);
        break;
    case CoreEventType::request:
        (void)fromJson<TrackerInfo>(event.data);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    // The channel's own path: any failure but a read or parse error escapes here and is a fault.
    CoreMessageDecoder::DecodedLine decoded = CoreMessageDecoder::decode(line);
    const std::optional<QByteArrayView> text = CoreMessageDecoder::lineText(line);
    FUZZ_CHECK(!text == !decoded.readError.empty());
    if (!text)
        return 0;
    FUZZ_CHECK(text->size() <= qsizetype(size));
    FUZZ_CHECK(decoded.result.has_value() == decoded.parseError.empty());
    // The same line read as a whole JSON value: the answer moved out of it must be the one read
    // from a copy, field by field.
    const Json json = Json::parse(text->begin(), text->end(), nullptr, false);
    if (json.is_discarded()) {
        FUZZ_CHECK(!decoded.result);
        return 0;
    }
    if (!decoded.result)
        return 0;
    const ActionResult &result = *decoded.result;
    FUZZ_CHECK(fromJson<ActionResult>(json) == result);
    try {
        (void)result.toResult();
        // What was read writes back and reads again as the same answer.
        FUZZ_CHECK(fromJson<ActionResult>(toJson(result)) == result);
        if (CoreMessageDecoder::isEvent(result))
            readEventData(CoreMessageDecoder::event(result));
    } catch (const AppError &) {
    }
    return 0;
}
