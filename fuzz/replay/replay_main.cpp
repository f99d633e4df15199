// Runs a fuzz target's entry point once over each file named on the command line, as libFuzzer
// does when given files: how the test command replays every committed seed and every input that
// once made a target fail, inside the sanitizer build (gcc), without a clang build of its own.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary | std::ios::ate);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        // A buffer of exactly the input's size, as libFuzzer hands over: a read one byte past the
        // end is a sanitizer report, not a read into spare capacity.
        const auto size = static_cast<std::size_t>(file.tellg());
        auto data = std::make_unique<std::uint8_t[]>(size);
        file.seekg(0);
        if (!file.read(reinterpret_cast<char *>(data.get()), static_cast<std::streamsize>(size))) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", argv[i], size);
        // An input that runs over a minute is a hang, as for the fuzzer (-timeout=60): the alarm's
        // default action ends the program.
        alarm(60);
        LLVMFuzzerTestOneInput(data.get(), size);
        alarm(0);
    }
    std::fprintf(stderr, "replayed %d inputs\n", argc - 1);
    return 0;
}
