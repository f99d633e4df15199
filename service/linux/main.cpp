// The helper on this machine: a plain foreground process. SIGTERM and SIGINT stop the core and
// end the process with code 0.
#include "hub/core_slot.h"
#include "hub/helper_options.h"
#include "hub/helper_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>

int main(int argc, char **argv)
{
    std::string error;
    const std::optional<hub::HelperOptions> options = hub::parseHelperOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "Error: %s\nusage: VantorHelperService [--port N] [--no-caller-check] [--core-folder DIR]\n", error.c_str());
        return 2;
    }

    // Block the stop signals in every thread (threads inherit the mask); one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A shell starts background jobs with SIGINT ignored, and an ignored signal never reaches sigwait.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);

    hub::HelperServer server(*options);
    const int port = server.bind();
    if (port < 0) {
        std::fprintf(stderr, "Error: cannot bind 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);

    std::thread([stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        hub::stop_core();
        std::fflush(stdout);
        std::_Exit(0);
    }).detach();

    if (!server.serve()) {
        std::fprintf(stderr, "Error: cannot listen on 127.0.0.1:%d\n", port);
        hub::stop_core();
        return 1;
    }
    return 0;
}
