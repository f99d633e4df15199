#pragma once

#include <optional>
#include <string>

#include <QByteArray>

#include "models/core_messages.h"

// The steps that turn one line of the control channel into an answer or an event, without the
// channel around them (so they can be driven directly with any bytes).
namespace CoreMessageDecoder {

// The line as text: strict UTF-8 (a malformed sequence gives none, never a replacement),
// without surrounding white space.
std::optional<std::string> lineText(const QByteArray &line);

// The answer or event held by a decoded line. Throws AppError when the line is not an object or
// not a well-formed answer.
ActionResult result(const Json &json);

// An answer with an empty id is an event; its data must be an object holding one.
bool isEvent(const ActionResult &result);
CoreEvent event(const ActionResult &result);

} // namespace CoreMessageDecoder
