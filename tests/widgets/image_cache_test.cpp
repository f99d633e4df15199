// The image cache against a real HTTP server on 127.0.0.1, and the text rules of the cards.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cloud_standin.h"
#include "common/common_print.h"
#include "l10n/app_localizations.h"
#include "support/async_test.h"
#include "widgets/emoji_text.h"
#include "widgets/image_file_cache.h"
#include "widgets/svg_recolor.h"

namespace {

// Runs the file cache against a local HTTP server and checks the SVG and emoji text helpers with
// tables of inputs and results. LogLines collects the printed lines for as long as it lives, and
// answer() builds the server's responses. The cache test is one sequence on one folder: the icon
// loaded first is served again without a request, survives the refused addresses and is finally
// pushed out by a second file, so its steps cannot be reordered. The other tests share no state.
class LogLines
{
public:
    LogLines()
    {
        // setSink() returns the sink it replaces. It is kept for the destructor, since the new
        // sink captures this object and must not be called after its end.
        m_previous = commonPrint().setSink([this](const std::string &line) { lines.push_back(line); });
    }
    ~LogLines() { commonPrint().setSink(m_previous); }
    std::vector<std::string> lines;

private:
    CommonPrint::Sink m_previous;
};

// The type is image/png for failures and filler bytes too. The bodies used here are not real
// images, so the cache test covers storing and not decoding.
StandinResponse answer(std::string body, int status = 200)
{
    StandinResponse r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "image/png";
    return r;
}

// The limits are small so that short bodies reach them: the 5000-byte file breaks the 1000-byte
// file limit, while 200 and 400 bytes fit singly but not together in the 500-byte folder.
TEST(ImageFileCache, LoadsHttpOnlyUnderHashedNamesWithinTheCapAndRedactsFailures)
{
    CloudStandin server;
    server.start();
    const std::string png(200, 'x');
    server.setResponse("/icon.png", answer(png));
    server.setResponse("/huge.png", answer(std::string(5000, 'y')));
    server.setResponse("/missing.png", answer("no", 404));

    QTemporaryDir dir;
    ImageFileCache::Options options;
    options.folder = dir.path() + QStringLiteral("/images");
    options.maxFileBytes = 1000;
    options.maxTotalBytes = 500;
    ImageFileCache cache(options);
    LogLines log;

    // The query carries a recognisable word, so the log checks below can tell whether an address
    // was printed in full.
    const QUrl icon(QString::fromStdString(server.baseUrl() + "/icon.png?token=SECRET"));
    auto path = runTask(cache.load(icon));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).fileName(), ImageFileCache::fileNameFor(icon));
    EXPECT_EQ(QFileInfo(*path).fileName().size(), 64) << "a SHA-256 name, never a path from the address";
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), png);
    // Neither the group nor others may read the stored file.
    EXPECT_EQ(QFileInfo(*path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    ASSERT_TRUE(cache.lookup(icon).has_value());
    EXPECT_GT(cache.lookup(icon)->validUntil, QDateTime::currentDateTime());
    EXPECT_TRUE(log.lines.empty());

    // A second, valid lookup does not download again.
    const auto hits = server.hits().size();
    // An equal path alone would not prove a cache hit; the unchanged request count after it does.
    EXPECT_EQ(runTask(cache.load(icon)), path);
    EXPECT_EQ(server.hits().size(), hits);

    // Refused before any request: other schemes; over the cap; server failures. Each is one
    // redacted log line and no file.
    const QUrl refused[] = {
        QUrl(QStringLiteral("file:///etc/passwd")),
        QUrl(QStringLiteral("qrc:/Orvane/Widgets/assets/images/empty/data.svg")),
        QUrl(QString::fromStdString(server.baseUrl() + "/huge.png?token=SECRET")),
        QUrl(QString::fromStdString(server.baseUrl() + "/missing.png?token=SECRET")),
    };
    for (const QUrl &url : refused) {
        // Cleared for each address, so that the count of one line belongs to this load alone.
        log.lines.clear();
        EXPECT_FALSE(runTask(cache.load(url)).has_value()) << url.toString().toStdString();
        ASSERT_EQ(log.lines.size(), 1u) << url.toString().toStdString();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(log.lines[0].rfind("Image cache load failed: ", 0), 0u) << log.lines[0];
        EXPECT_EQ(log.lines[0].find("SECRET"), std::string::npos) << log.lines[0];
        EXPECT_FALSE(cache.lookup(url).has_value());
    }
    for (const auto &hit : server.hits())
        EXPECT_NE(hit.path, "/etc/passwd");

    // The folder cap removes the oldest files first.
    server.setResponse("/second.png", answer(std::string(400, 'z')));
    const QUrl second(QString::fromStdString(server.baseUrl() + "/second.png"));
    ASSERT_TRUE(runTask(cache.load(second)).has_value());
    // Dropping the 200-byte icon leaves 400 bytes, which is within the limit, so the file just
    // stored can stay.
    EXPECT_FALSE(cache.lookup(icon).has_value()) << "200 + 400 bytes exceed the 500-byte folder cap";
    EXPECT_TRUE(cache.lookup(second).has_value());
}

// The palette entries replace #E8DEF8, #6750A4, #FDF7FF and #C4C7C5 in that order, written as
// lower-case hex. The match has no word boundary: in #E8DEF80 the first seven characters are
// replaced and the last 0 remains.
TEST(SvgRecolor, ReplacesTheFourUpperCaseLiteralsOnly)
{
    const SvgRecolor::Palette palette{QColor(0x11, 0x22, 0x33), QColor(0xaa, 0xbb, 0xcc), QColor(0, 0, 0x05),
                                      QColor(0xff, 0xff, 0xff)};
    const struct
    {
        QString in, out;
    } cases[] = {
        {QStringLiteral("fill=\"#E8DEF8\""), QStringLiteral("fill=\"#112233\"")},
        {QStringLiteral("#6750A4 #FDF7FF #C4C7C5"), QStringLiteral("#aabbcc #000005 #ffffff")},
        {QStringLiteral("#e8def8"), QStringLiteral("#e8def8")}, // lower case stays
        {QStringLiteral("#E8DEF80"), QStringLiteral("#1122330")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SvgRecolor::apply(c.in, palette), c.out) << c.in.toStdString();
    // The number is written with alpha first: 0x0f123456 becomes f123456, and cutting two
    // characters leaves 23456. An opaque colour such as ff112233 loses exactly its alpha and gives
    // 112233.
    EXPECT_EQ(SvgRecolor::colorToHex(QColor::fromRgba(0x0f123456)), QStringLiteral("#23456"))
        << "leading zeros dropped before the first two characters go";
}

// The flag in a run is true for emoji. Code points that form one sequence stay in a single run,
// and a digit belongs to it only when the sequence continues after it: "12" remains plain text.
TEST(EmojiText, SplitsEmojiSequencesFromText)
{
    using EmojiText::Run;
    const struct
    {
        QString in;
        std::vector<Run> runs;
    } cases[] = {
        {QStringLiteral("plain"), {{QStringLiteral("plain"), false}}},
        {QString::fromUtf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 Tokyo"),
         {{QString::fromUtf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"), true}, {QStringLiteral(" Tokyo"), false}}},
        {QString::fromUtf8("a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB" "b"),
         {{QStringLiteral("a"), false}, {QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB"), true}, {QStringLiteral("b"), false}}},
        {QString::fromUtf8("1\xEF\xB8\x8F\xE2\x83\xA3 x"), {{QString::fromUtf8("1\xEF\xB8\x8F\xE2\x83\xA3"), true}, {QStringLiteral(" x"), false}}},
        {QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), {{QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), true}}},
        {QStringLiteral("12"), {{QStringLiteral("12"), false}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EmojiText::split(c.in), c.runs) << c.in.toStdString();
    // Plain runs are HTML-escaped, so a tag in a name stays visible text, and only the emoji run
    // gets the font element.
    EXPECT_EQ(EmojiText::markup(QString::fromUtf8("<b>\xE2\x9C\x88")),
              QString::fromUtf8("&lt;b&gt;<font face=\"Twemoji\">\xE2\x9C\x88</font>"));
}

} // namespace
