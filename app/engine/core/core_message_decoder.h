#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QByteArrayView>

#include "models/core_messages.h"

// The steps that turn one line of the control channel into an answer or an event, without the
// channel around them (so they can be driven directly with any bytes).
namespace CoreMessageDecoder {

// The line as text: strict UTF-8 (a malformed sequence gives none, never a replacement),
// without surrounding white space. A view into `line`.
std::optional<QByteArrayView> lineText(QByteArrayView line);

// The answer or event held by a decoded line; its `data` is moved out of `json`, never copied
// (a configuration answer runs to megabytes). Throws AppError when the line is not an object or
// not a well-formed answer.
ActionResult result(Json json);

// One line as the channel reads it: the text check, the JSON reader and the answer record, in
// bytes from end to end. A line that is not UTF-8 gives a read error; one that is not JSON or no
// answer, or that the JSON reader refuses in any way (a number beyond a double included), gives a
// parse error.
struct DecodedLine
{
    std::optional<ActionResult> result;
    std::string readError;
    std::string parseError;
};
DecodedLine decode(QByteArrayView line);

// An answer with an empty id is an event; its data must be an object holding one.
bool isEvent(const ActionResult &result);
CoreEvent event(const ActionResult &result);

} // namespace CoreMessageDecoder
