// The "content-disposition" file name reader. Any header value either gives a name, none, or
// AppError (a malformed percent-encoding). A name sent percent-encoded in filename* comes back as
// sent without its control characters, whatever plain filename stands beside it.
#include "common/app_error.h"
#include "common/string_extension.h"
#include "common/utils.h"
#include "fuzz_check.h"

#include <QString>

namespace {

std::string percentEncoded(const std::string &bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isUtf8(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString() == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string header = input.ConsumeRandomLengthString(512);
    const std::string name = input.ConsumeRemainingBytesAsString();
    try {
        (void)Utils::getFileNameForDisposition(header);
    } catch (const AppError &) {
    }
    // Control characters never reach a label; a name of nothing else counts as absent, and the
    // plain filename beside it is used instead.
    const std::string shown = StringExtension::withoutControlCharacters(name);
    if (isUtf8(name) && !StringExtension::trimSpaces(shown).empty()) {
        const std::string sent = "attachment; filename*=UTF-8''" + percentEncoded(name) + "; filename=\"" + header + "\"";
        const auto got = Utils::getFileNameForDisposition(sent);
        FUZZ_CHECK(got && *got == shown);
    }
    return 0;
}
