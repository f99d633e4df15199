// The cloud client of the real windowed `orvane` against an operator mirror on 127.0.0.1 that
// answers without a stated length and never ends, as fast as the client takes it.
#include <csignal>
#include <chrono>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "cloud/cloud_request.h"
#include "endless_chunked_server.h"
#include "support/peak_resident.h"
#include "windowed_host_fixture.h"

namespace {

using CloudAnswerHost = WindowedHostTest;

} // namespace

// The version configuration's mirrors all answer without a stated length and without end, in
// small chunks or in one chunk announced as 1 GiB: every answer is refused with the cap's text
// once 16 MiB of it arrived, and the program never holds much more than that.
TEST_F(CloudAnswerHost, AnEndlessAnswerWithoutALengthIsRefusedAsItArrives)
{
    QTemporaryDir secondHome;
    ASSERT_TRUE(secondHome.isValid());
    makeRuntimeFolder(secondHome.path());
    const struct
    {
        const char *name;
        EndlessChunkedServer::Framing framing;
        QTemporaryDir &home;
        QProcess &host;
    } cases[] = {{"small chunks", EndlessChunkedServer::Framing::smallChunks, m_home, m_first},
                 {"one endless chunk", EndlessChunkedServer::Framing::oneEndlessChunk, secondHome, m_second}};
    for (const auto &[name, framing, home, host] : cases) {
        SCOPED_TRACE(name);
        QString output;
        EndlessChunkedServer mirror(framing);
        const std::string endless = "http://127.0.0.1:" + std::to_string(mirror.port()) + "/ov_checkVersion.txt";
        const QString settings = home.filePath(QStringLiteral("operator_settings.json"));
        {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const nlohmann::json values = {{"versionMirrorUrls", {endless, endless, endless}},
                                           {"versionFallbackMirrorUrl", endless},
                                           {"ddnsDomainsUrl", endless}};
            file.write(QByteArray::fromStdString(values.dump()));
        }
        startIn(home.path(), host, {}, {{QStringLiteral("ORVANE_OPERATOR_SETTINGS"), settings}});
        const qint64 pid = host.processId();
        ASSERT_TRUE(waitUntil([&] { return mirror.connections() > 0; }, std::chrono::seconds(60)))
            << "the mirrors were never asked";
        // The answers wait until the window has started, so its growth does not count as theirs
        // (well within the client's 15 s receive time-out).
        printed(host, output, QStringLiteral("bootstrap: ready"));
        waitUntil([] { return false; }, std::chrono::seconds(1));
        const qint64 before = PeakResident::peakBytesOf(pid);
        mirror.letGo();

        // The answers asked for end, each taken no further than the cap (with what the sockets
        // hold on the way), and the program's peak grows by little more.
        ASSERT_TRUE(waitUntil([&] { return mirror.finished() >= 2; }, std::chrono::seconds(90)))
            << mirror.finished() << " of " << mirror.connections() << " answers ended";
        // The refusal is the cap's, in the client's log.
        QString log;
        EXPECT_TRUE(waitUntil([&] {
            log += QString::fromUtf8(host.readAllStandardError());
            return log.contains(QStringLiteral("The answer is larger than 16 MiB: "));
        })) << log.right(4000).toStdString();
        const qint64 peak = PeakResident::peakBytesOf(pid);
        // Taken up to the cap (so the size refused it), and not much further.
        EXPECT_GT(mirror.mostSent(), CloudRequest::kMaxAnswerBytes) << (mirror.mostSent() >> 20) << " MiB taken of one answer";
        EXPECT_LT(mirror.mostSent(), 64LL * 1024 * 1024) << (mirror.mostSent() >> 20) << " MiB taken of one answer";
        ASSERT_GT(before, 0);
        if (kPeakResidentMeaningful) {
            EXPECT_LT(peak - before, 100LL * 1024 * 1024)
                << "peak " << (peak >> 20) << " MiB, before " << (before >> 20) << " MiB";
        }
        EXPECT_EQ(host.state(), QProcess::Running);

        signalProcess(host, SIGTERM);
        ASSERT_TRUE(host.waitForFinished(30000));
    }
}
