// The cloud stand-in as a program, for the demo run and the journeys: serves subscription
// documents from files.
//   orvane-cloud-standin [--port N] [--request-log FILE] [--sample URL_PATH] [--doc URL_PATH FILE [--userinfo TEXT] [--filename NAME]]...
// --userinfo and --filename apply to the --doc before them; --sample serves a small built-in
// subscription whose lines point at the stand-in itself. Prints the port it listens on.
//   orvane-cloud-standin --operator SETTINGS_FILE [--origins N] [--signed-in PREFERENCES_FILE] [--request-log FILE]
//                        [--offer-version VERSION] [--offer-version-file FILE]
// runs the operator's whole cloud instead (the API with the seeded demo account on N origins, 2 by
// default, and the configuration mirrors) and writes the operator settings that point the app at
// it into SETTINGS_FILE (for ORVANE_OPERATOR_SETTINGS). With --signed-in it also signs the demo
// account in and stores its sign-in keys in the app's preference file (created when missing), so
// the app starts signed in. Prints the origins, one a line, once everything is written. The
// operator's clock is the real one here, so the demo account's plan has not expired.
// The plan's subscription lines point at the first origin, so that latency tests reach a listener.
// --offer-version VERSION publishes that version as the newest one on the mirrors (6.6.0 by default);
// --offer-version-file FILE publishes the version the file holds, again whenever it changes.
// --request-log FILE: one line per request reaching the stand-in (see CloudStandin::setRequestLog).
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "cloud_standin.h"
#include "operator_standin.h"
#include "sample_subscription.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

std::string trimmedFileText(const std::string &path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int runOperator(const std::string &settingsFile, int origins, const std::string &preferencesFile,
                const std::string &requestLog, std::string offerVersion, const std::string &offerVersionFile)
{
    CloudOperatorStandin cloud(origins, CloudOperatorStandin::kDefaultKey, static_cast<long long>(std::time(nullptr)));
    cloud.start();
    cloud.api().setSubscriptionDocument(operatorSubscriptionDocument(cloud.origin(0).port()), kSampleSubscriptionUserinfo);
    std::string offered;
    auto offer = [&cloud, &offered](const std::string &version) {
        if (version.empty() || version == offered)
            return;
        auto data = cloud.defaultVersionData();
        data["version"] = version;
        cloud.publishVersionData(data);
        offered = version;
    };
    if (!offerVersionFile.empty())
        offerVersion = trimmedFileText(offerVersionFile);
    offer(offerVersion);
    if (!requestLog.empty()) {
        for (int i = 0; i < cloud.originCount(); ++i)
            cloud.origin(i).setRequestLog(requestLog);
        cloud.mirrors().setRequestLog(requestLog);
    }
    if (!preferencesFile.empty())
        cloud.writeSignedInPreferences(preferencesFile);
    {
        std::ofstream out(settingsFile, std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot write " + settingsFile);
        out << cloud.operatorSettings().dump(2) << std::endl;
    }
    for (const auto &url : cloud.originUrls())
        std::cout << url << std::endl;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!offerVersionFile.empty())
            offer(trimmedFileText(offerVersionFile));
    }
    cloud.stop();
    return 0;
}

int main(int argc, char **argv)
{
    try {
        std::signal(SIGINT, [](int) { g_stop = 1; });
        std::signal(SIGTERM, [](int) { g_stop = 1; });
        if (argc >= 3 && std::string(argv[1]) == "--operator") {
            int origins = 2;
            std::string preferencesFile;
            std::string requestLog;
            std::string offerVersion;
            std::string offerVersionFile;
            for (int i = 3; i < argc; i += 2) {
                const std::string arg = argv[i];
                if (i + 1 >= argc)
                    throw std::runtime_error("missing value after " + arg);
                if (arg == "--origins")
                    origins = std::stoi(argv[i + 1]);
                else if (arg == "--signed-in")
                    preferencesFile = argv[i + 1];
                else if (arg == "--request-log")
                    requestLog = argv[i + 1];
                else if (arg == "--offer-version")
                    offerVersion = argv[i + 1];
                else if (arg == "--offer-version-file")
                    offerVersionFile = argv[i + 1];
                else
                    throw std::runtime_error("unknown argument " + arg);
            }
            return runOperator(argv[2], origins, preferencesFile, requestLog, offerVersion, offerVersionFile);
        }
        CloudStandin server;
        int port = 0;
        std::string lastPath;
        std::string samplePath;
        StandinResponse last;
        auto flush = [&] {
            if (!lastPath.empty())
                server.setResponse(lastPath, last);
        };
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            auto next = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw std::runtime_error("missing value after " + arg);
                return argv[++i];
            };
            if (arg == "--port") {
                port = std::stoi(next());
            } else if (arg == "--request-log") {
                server.setRequestLog(next());
            } else if (arg == "--doc") {
                flush();
                lastPath = next();
                last = StandinResponse{};
                last.contentType = "text/yaml; charset=utf-8";
                last.body = readFile(next());
            } else if (arg == "--sample") {
                samplePath = next();
            } else if (arg == "--userinfo") {
                last.userinfo = next();
            } else if (arg == "--filename") {
                last.contentDisposition = "attachment; filename=\"" + next() + "\"";
            } else {
                throw std::runtime_error("unknown argument " + arg);
            }
        }
        flush();
        const int bound = server.start(port);
        if (!samplePath.empty()) {
            StandinResponse sample;
            sample.contentType = "text/yaml; charset=utf-8";
            sample.body = sampleSubscriptionDocument(bound);
            sample.userinfo = kSampleSubscriptionUserinfo;
            sample.contentDisposition = std::string("attachment; filename=\"") + kSampleSubscriptionFileName + "\"";
            sample.extraHeaders.emplace_back("Connection", "close");
            server.setResponse(samplePath, sample);
        }
        std::cout << bound << std::endl;
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.stop();
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "orvane-cloud-standin: " << e.what() << std::endl;
        return 1;
    }
}
