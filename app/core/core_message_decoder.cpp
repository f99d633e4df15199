/*
 * Decodes one line of the control channel in steps: bytes to text, parsed JSON to an ActionResult,
 * and an event out of its data.
 */
#include "core_message_decoder.h"

#include <QStringDecoder>

namespace CoreMessageDecoder {

std::optional<std::string> lineText(const QByteArray &line)
{
    // Stateless makes a sequence cut off at the end an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed().toStdString();
}

ActionResult result(const Json &json)
{
    if (!json.is_object())
        throw AppError("the line is not a JSON object");
    return fromJson<ActionResult>(json);
}

bool isEvent(const ActionResult &result)
{
    // An absent id does not make an event.
    return result.id && result.id->empty();
}

CoreEvent event(const ActionResult &result)
{
    if (!result.data.is_object())
        throw AppError("event data is not an object");
    return fromJson<CoreEvent>(result.data);
}

} // namespace CoreMessageDecoder
