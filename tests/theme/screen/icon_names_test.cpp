// The icons of the screens: every Material icon name the QML (and the C++ that hands names to it)
// uses is in the icon font's list, and the list names nothing else.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>

#include "theme/material_icons.h"
#include "views/dashboard/outbound_mode_logic.h"

namespace {

// The icon names a QML file gives by literal: the bindings of the icon properties (`iconName`,
// `icon`, `headerIcon`, `arrow`), the `name` of an icon item (Icon, ConfigGlyph, CloudIcon) and
// the returns of a function mapping something to its icon (`function iconFor(label)` with
// `case "x": return "name"`). A literal compared against (`kind === "tun" ? ...`) is no name.
std::map<QString, QString> iconNamesIn(const QString &path)
{
    static const QRegularExpression binding(QStringLiteral(R"re(\b(?:iconName|icon|headerIcon|arrow)\s*:\s*([^\n;}]*))re"));
    static const QRegularExpression block(
        QStringLiteral(R"re(\b(?:Icon|ConfigGlyph|CloudIcon)\s*\{|\bfunction\s+\w*[iI]con\w*\s*\([^)]*\)\s*\{)re"));
    static const QRegularExpression itemName(QStringLiteral(R"re(\bname\s*:\s*([^\n;}]*))re"));
    static const QRegularExpression caseReturn(QStringLiteral(R"re((?:case\s+"[^"]*"|default)\s*:\s*return\s+("[^"]*"))re"));
    static const QRegularExpression comparison(QStringLiteral(R"re([=!]==?\s*"[^"]*")re"));
    static const QRegularExpression literal(QStringLiteral(R"re("([^"\\]*)")re"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString text = QString::fromUtf8(file.readAll());
    // Comments name no icons.
    text.replace(QRegularExpression(QStringLiteral(R"re(^\s*//[^\n]*)re"), QRegularExpression::MultilineOption), QString());

    std::map<QString, QString> names;
    const auto take = [&](const QString &bound, qsizetype at) {
        const QString where = fileName + QLatin1Char(':') + QString::number(text.left(at).count(QLatin1Char('\n')) + 1);
        auto literals = literal.globalMatch(QString(bound).remove(comparison));
        while (literals.hasNext()) {
            const QString name = literals.next().captured(1);
            if (!name.isEmpty())
                names.emplace(name, where);
        }
    };
    auto bindings = binding.globalMatch(text);
    while (bindings.hasNext()) {
        const auto match = bindings.next();
        take(match.captured(1), match.capturedStart());
    }
    auto blocks = block.globalMatch(text);
    while (blocks.hasNext()) {
        const auto match = blocks.next();
        qsizetype end = match.capturedEnd() - 1;
        for (int depth = 0; end < text.size(); ++end) {
            if (text[end] == QLatin1Char('{'))
                ++depth;
            else if (text[end] == QLatin1Char('}') && --depth == 0)
                break;
        }
        const QString body = text.mid(match.capturedEnd(), end - match.capturedEnd());
        const bool function = match.captured().startsWith(QLatin1String("function"));
        auto inner = (function ? caseReturn : itemName).globalMatch(body);
        while (inner.hasNext()) {
            const auto found = inner.next();
            take(found.captured(1), match.capturedEnd() + found.capturedStart());
        }
    }
    return names;
}

// The QML files that draw an icon somewhere (the properties above are read only from them).
std::map<QString, QString> iconNamesOfTheScreens()
{
    std::map<QString, QString> names;
    QDirIterator it(QStringLiteral(ORVANE_APP_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.merge(iconNamesIn(it.next()));
    return names;
}

} // namespace

// A name a screen uses but the list lacks would draw nothing; a listed name no screen uses is dead
// weight in the list.
TEST(MaterialIcons, TheListHoldsExactlyTheNamesTheScreensUse)
{
    std::map<QString, QString> used = iconNamesOfTheScreens();
    for (Mode mode : {Mode::rule, Mode::global, Mode::direct})
        used.emplace(QString::fromStdString(OutboundModeLogic::icon(mode)), QStringLiteral("outbound_mode_logic.cpp"));
    ASSERT_GT(used.size(), 50u) << "the screens' sources are found";

    const QStringList listed = MaterialIcons::names();
    for (const auto &[name, where] : used)
        EXPECT_TRUE(listed.contains(name)) << where.toStdString() << ": \"" << name.toStdString() << "\" is not listed";
    for (const QString &name : listed)
        EXPECT_TRUE(used.count(name)) << "\"" << name.toStdString() << "\" is listed but no screen uses it";
}
