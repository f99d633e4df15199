// The shared library the host loads. All logic lives in app_static; this file only gives the
// library an exported entry point so the host can hand over its command line.
#include "common/common_print.h"

extern "C" __attribute__((visibility("default"))) int orvane_app_version()
{
    return 1;
}

int runHeadlessHost(int argc, char **argv);

// Runs the application without screens with the host's command line; the process's exit code.
extern "C" __attribute__((visibility("default"))) int orvane_app_run(int argc, char **argv)
{
    return runHeadlessHost(argc, argv);
}
