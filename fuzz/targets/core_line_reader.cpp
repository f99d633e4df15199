// The control channel's line reader: however the stream is cut into reads, it must give the same
// lines as splitting the whole stream at once, and no line may hold a line end.
#include <cstring>
#include <memory>
#include <vector>

#include "core/core_line_reader.h"
#include "fuzz_check.h"

namespace {

struct Split
{
    std::vector<QByteArray> lines;
    QByteArray pending;
};

// The rule written out plainly: "\r\n", "\r" and "\n" each end a line.
Split reference(const QByteArray &stream)
{
    Split split;
    QByteArray line;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        if (c == '\r' || c == '\n') {
            split.lines.push_back(std::exchange(line, QByteArray()));
            if (c == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n')
                ++i;
        } else {
            line.append(c);
        }
    }
    split.pending = line;
    return split;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // The first bytes choose where the reads end; the rest is the stream.
    std::vector<std::size_t> readSizes;
    const std::size_t reads = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < reads; ++i)
        readSizes.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), qsizetype(rest.size()));

    CoreLineReader reader;
    Split got;
    auto collect = [&got](const CoreLine &line) { got.lines.push_back(line.joined()); };
    // Each read in a heap block of exactly its size, without the terminator QByteArray keeps
    // behind its data: a read one byte past the end is then caught.
    auto feed = [&](qsizetype offset, qsizetype length) {
        std::unique_ptr<char[]> block(new char[std::size_t(std::max<qsizetype>(length, 1))]);
        std::memcpy(block.get(), stream.constData() + offset, std::size_t(length));
        reader.feed(QByteArray::fromRawData(block.get(), length), collect);
    };
    qsizetype offset = 0;
    for (std::size_t length : readSizes) {
        const qsizetype take = std::min<qsizetype>(qsizetype(length), stream.size() - offset);
        feed(offset, take);
        offset += take;
    }
    feed(offset, stream.size() - offset);
    got.pending = reader.pending();

    const Split expected = reference(stream);
    FUZZ_CHECK(got.lines == expected.lines);
    // A "\r" at the very end may still be followed by the "\n" of its pair: nothing is pending.
    FUZZ_CHECK(got.pending == expected.pending);
    for (const QByteArray &line : got.lines)
        FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'));
    return 0;
}
