/*
 * Passes each text unchanged to the sink, if one is set, and in debug builds also to stderr, line
 * by line without control characters.
 */
#include "common_print.h"

#include <cstdio>
#include <algorithm>
#include <exception>

#include "app_error.h"
#include "string_extension.h"

void CommonPrint::log(std::string_view text)
{
    if (m_sink)
        m_sink(std::string(text));
    if constexpr (writesToConsole()) {
        // Log lines carry server answers and core output: no escape sequence of theirs reaches
        // the terminal. Line breaks stay line breaks.
        std::size_t start = 0;
        // The test includes the end position, so "a\n" prints "a" and then an empty line, and an
        // empty text prints one empty line.
        while (start <= text.size()) {
            const auto end = std::min(text.find('\n', start), text.size());
            const std::string line = StringExtension::withoutControlCharacters(std::string(text.substr(start, end - start)));
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
            start = end + 1;
        }
    }
}

CommonPrint::Sink CommonPrint::setSink(Sink sink)
{
    // After the swap the parameter holds the previous sink.
    std::swap(m_sink, sink);
    return sink;
}

CommonPrint &commonPrint()
{
    static CommonPrint instance;
    return instance;
}

std::string describeException(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error)
        return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
