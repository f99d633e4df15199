/*
 * Sends log lines to one process-wide printer with an optional sink, and turns caught exceptions
 * into text for such lines.
 */
#include "common_print.h"

#include <cstdio>
#include <exception>

#include "app_error.h"

void CommonPrint::log(std::string_view text)
{
    if (m_sink)
        m_sink(std::string(text));
    if constexpr (writesToConsole()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

CommonPrint::Sink CommonPrint::setSink(Sink sink)
{
    // After the swap the parameter holds the previous sink, so a caller can put it back later.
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
    // Rethrowing a null exception_ptr is undefined behaviour, hence the early answer.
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
