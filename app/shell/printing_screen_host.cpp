/*
 * Turns what a screen would show into text lines and hands them to m_sink; with an empty sink they
 * are dropped. dialogLines() builds the lines of a dialog, and showCommonDialog() passes them on
 * in order before it returns no answer. Notices are flattened to one line, and addresses go
 * through redactUrl() first.
 */
#include "printing_screen_host.h"

#include "request/redact_url.h"

namespace {

// A dialog text on one line: the line is the unit a reader of the output (or a script) sees.
std::string oneLine(const QString &text)
{
    QString flat = text;
    // Each break character becomes its own space, so a "\r\n" pair leaves two.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.trimmed().toStdString();
}

} // namespace

std::vector<std::string> PrintingScreenHost::dialogLines(const CommonDialogRequest &request)
{
    const auto &p = request.properties;
    const std::string title = oneLine(p.value(QStringLiteral("title")).toString());
    const std::string prefix = "dialog: " + (title.empty() ? std::string() : title + ": ");
    std::vector<std::string> lines;
    if (p.contains(QStringLiteral("message")))
        lines.push_back(prefix + oneLine(p.value(QStringLiteral("message")).toString()));
    // A missing key gives an empty list, so the loop then adds nothing.
    for (const QVariant &item : p.value(QStringLiteral("messages")).toList()) {
        const QVariantMap entry = item.toMap();
        lines.push_back(prefix + oneLine(entry.value(QStringLiteral("label")).toString()) + ": "
                        + oneLine(entry.value(QStringLiteral("message")).toString()));
    }
    // A dialog with neither key still leaves a trace, by its component's name.
    if (lines.empty())
        lines.push_back(prefix + request.component.toStdString());
    return lines;
}

QCoro::Task<std::optional<QVariant>> PrintingScreenHost::showCommonDialog(CommonDialogRequest request)
{
    if (m_sink) {
        for (const auto &line : dialogLines(request))
            m_sink(line);
    }
    co_return std::nullopt;
}

void PrintingScreenHost::showNotifier(const std::string &text, const QVariant &)
{
    if (m_sink)
        m_sink("notice: " + oneLine(QString::fromStdString(text)));
}

void PrintingScreenHost::launchUrl(const std::string &url)
{
    if (m_sink)
        m_sink("open: " + redactUrl(QString::fromStdString(url)));
}
