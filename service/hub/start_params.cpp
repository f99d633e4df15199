/*
 * Reads the JSON body of a start request from front to back, without building a tree.
 * readStartParams hands the text to a Reader, whose read() picks the object or the array form;
 * both take their values through readStringField, while skipValue checks and drops the values of
 * unknown keys. The methods share one cursor that moves only through advance(), which keeps the
 * line and column for error messages. The first error throws StartParamsError from fail(), so a
 * partly filled result never reaches the caller.
 */
#include "start_params.h"

#include "utf8.h"

#include <cstdint>
#include <optional>

namespace hub {

namespace {

// Bounds the recursion of skipValue, so a body of nothing but opening brackets ends in an error
// instead of exhausting the stack. The outer object counts as one level, which leaves 127 for
// containers nested in a skipped value.
constexpr int kMaxDepth = 128;
constexpr const char *kRecord = "struct StartParams";

// Holds only a view of the text, which must outlive it, and a cursor that is never rewound: one
// Reader serves for one read().
class Reader
{
public:
    explicit Reader(std::string_view text)
        : s_(text)
    {
    }

    StartParams read()
    {
        skipWhitespace();
        StartParams params;
        switch (peekOrEof("EOF while parsing a value")) {
        case '{':
            params = readObject();
            break;
        case '[':
            params = readArray();
            break;
        default:
            fail(invalidTypeOfNext(), kRecord);
        }
        skipWhitespace();
        if (pos_ < s_.size()) {
            advance();
            fail("trailing characters");
        }
        return params;
    }

private:
    // The position is that of the last byte consumed, which is why callers advance past an
    // offending byte before they fail. At the end of the text nothing is left to consume, and the
    // last byte is reported.
    [[noreturn]] void fail(const std::string &message) const
    {
        throw StartParamsError(message + " at line " + std::to_string(line_) + " column " + std::to_string(column_));
    }

    [[noreturn]] void fail(const std::string &unexpected, const char *expected) const
    {
        fail("invalid type: " + unexpected + ", expected " + expected);
    }

    // Needs pos_ inside the text. Columns count bytes, not characters, and a line feed resets the
    // column to 0, so the byte after it is column 1.
    void advance()
    {
        if (s_[pos_] == '\n') {
            ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
        ++pos_;
    }

    void skipWhitespace()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            advance();
    }

    // Looks without consuming. Once it has returned, s_[pos_] is known to exist, and callers index
    // it directly.
    char peekOrEof(const char *eofMessage) const
    {
        if (pos_ >= s_.size())
            fail(eofMessage);
        return s_[pos_];
    }

    void expectLiteral(std::string_view word)
    {
        for (char c : word) {
            if (pos_ >= s_.size())
                fail("EOF while parsing a value");
            if (s_[pos_] != c) {
                // The mismatching byte is consumed so that the column points at it: for "trve" the
                // error is at column 3.
                advance();
                fail("expected ident");
            }
            advance();
        }
    }

    // Consumes the next value (not a string) and describes it for a type error.
    std::string invalidTypeOfNext()
    {
        // No bounds check is needed, because each caller has already peeked at this character.
        const char c = s_[pos_];
        // Taking just the opening bracket is enough: the callers that can get here with a
        // container throw right away, and skipValue handles containers itself.
        if (c == '{') {
            advance();
            return "map";
        }
        if (c == '[') {
            advance();
            return "sequence";
        }
        if (c == 't') {
            expectLiteral("true");
            return "boolean `true`";
        }
        if (c == 'f') {
            expectLiteral("false");
            return "boolean `false`";
        }
        if (c == 'n') {
            expectLiteral("null");
            return "null";
        }
        // Reached only from read(), for a body that is a bare string; the other callers deal with
        // a quote before they call.
        if (c == '"')
            return "string \"" + readString() + "\"";
        if (c == '-' || (c >= '0' && c <= '9')) {
            const auto [text, isFloat] = readNumber();
            return (isFloat ? "floating point `" : "integer `") + text + "`";
        }
        advance();
        fail("expected value");
    }

    // Returns the number as written and never converts it, so its length cannot cause an overflow.
    // A fraction or an exponent is what makes it a float: 1e2 is one, 100 is not.
    std::pair<std::string, bool> readNumber()
    {
        const std::size_t start = pos_;
        bool isFloat = false;
        if (s_[pos_] == '-')
            advance();
        if (pos_ >= s_.size())
            fail("EOF while parsing a value");
        // A leading zero stands alone. Of 012 only the 0 is taken, and the 1 is left for the
        // caller to reject as an unexpected character.
        if (s_[pos_] == '0') {
            advance();
        } else if (s_[pos_] >= '1' && s_[pos_] <= '9') {
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                advance();
        } else {
            advance();
            fail("invalid number");
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            isFloat = true;
            advance();
            if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9')
                fail(pos_ >= s_.size() ? "EOF while parsing a value" : "invalid number");
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                advance();
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            isFloat = true;
            advance();
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                advance();
            if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9')
                fail(pos_ >= s_.size() ? "EOF while parsing a value" : "invalid number");
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                advance();
        }
        return {std::string(s_.substr(start, pos_ - start)), isFloat};
    }

    unsigned readHex4()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= s_.size())
                fail("EOF while parsing a string");
            // The digit is consumed before it is checked, so that an invalid one is the column
            // reported.
            const char c = s_[pos_];
            advance();
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                fail("invalid escape");
        }
        return value;
    }

    // Expects a code point that is no surrogate and at most 0x10FFFF, which readEscape ensures.
    // 0x20AC takes the three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string &out, std::uint32_t cp)
    {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }

    // At an opening quote: the decoded text.
    std::string readString()
    {
        advance();
        std::string out;
        // Plain text is copied in runs: runStart marks the first byte not yet in out, and each
        // quote or backslash ends a run.
        std::size_t runStart = pos_;
        for (;;) {
            if (pos_ >= s_.size())
                fail("EOF while parsing a string");
            // Unsigned, because where char is signed the bytes of multi-byte characters would be
            // negative and would be taken for control characters below.
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"' || c == '\\') {
                const std::string_view run = s_.substr(runStart, pos_ - runStart);
                // Each run is checked by itself, so a character broken off by an escape or by the
                // closing quote is refused. A quote or backslash byte never occurs inside a valid
                // multi-byte sequence, so searching byte by byte is sound.
                if (!isValidUtf8(run))
                    fail("invalid unicode code point");
                out.append(run);
                advance();
                if (c == '"')
                    return out;
                readEscape(out);
                // The escape has been decoded into out already; without this its source text would
                // be copied again with the next run.
                runStart = pos_;
            } else if (c < 0x20) {
                advance();
                fail("control character (\\u0000-\\u001F) found while parsing a string");
            } else {
                advance();
            }
        }
    }

    void readEscape(std::string &out)
    {
        if (pos_ >= s_.size())
            fail("EOF while parsing a string");
        const char e = s_[pos_];
        advance();
        switch (e) {
        case '"': out.push_back('"'); return;
        case '\\': out.push_back('\\'); return;
        case '/': out.push_back('/'); return;
        case 'b': out.push_back('\b'); return;
        case 'f': out.push_back('\f'); return;
        case 'n': out.push_back('\n'); return;
        case 'r': out.push_back('\r'); return;
        case 't': out.push_back('\t'); return;
        case 'u': break;
        default: fail("invalid escape");
        }
        std::uint32_t cp = readHex4();
        // The second half of a surrogate pair is valid only directly after a first half, which the
        // next block reads together with it.
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u') {
                if (pos_ >= s_.size())
                    fail("EOF while parsing a string");
                fail("unexpected end of hex escape");
            }
            advance();
            advance();
            const std::uint32_t low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                fail("lone leading surrogate in hex escape");
            // Each half carries 10 bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
    }

    // A field value: a string, or a type error naming what was found.
    std::string readStringField()
    {
        skipWhitespace();
        if (peekOrEof("EOF while parsing a value") == '"')
            return readString();
        // null is refused like any other type: a field has to be a string.
        fail(invalidTypeOfNext(), "a string");
    }

    // Any JSON value whose content does not matter.
    void skipValue(int depth)
    {
        // Skipped values still have to be well-formed, down to the escapes and UTF-8 of their
        // strings, but keys repeated inside them go unnoticed.
        skipWhitespace();
        const char c = peekOrEof("EOF while parsing a value");
        if (c == '"') {
            readString();
        } else if (c == '{' || c == '[') {
            // Tested before the bracket is consumed, so the column is that of the byte before it.
            if (depth >= kMaxDepth)
                fail("recursion limit exceeded");
            const char close = c == '{' ? '}' : ']';
            advance();
            skipWhitespace();
            if (peekOrEof(c == '{' ? "EOF while parsing an object" : "EOF while parsing a list") == close) {
                advance();
                return;
            }
            for (;;) {
                if (c == '{') {
                    skipWhitespace();
                    if (peekOrEof("EOF while parsing an object") != '"') {
                        advance();
                        fail("key must be a string");
                    }
                    readString();
                    skipWhitespace();
                    if (peekOrEof("EOF while parsing an object") != ':') {
                        advance();
                        fail("expected `:`");
                    }
                    advance();
                }
                skipValue(depth + 1);
                skipWhitespace();
                const char next = peekOrEof(c == '{' ? "EOF while parsing an object" : "EOF while parsing a list");
                advance();
                if (next == close)
                    return;
                if (next != ',')
                    fail(c == '{' ? "expected `,` or `}`" : "expected `,` or `]`");
                skipWhitespace();
                // A closing bracket after a comma gets its own message here; otherwise the next
                // round would report a missing key or value. At the end of the text the next round
                // reports the error.
                if (pos_ < s_.size() && s_[pos_] == close) {
                    advance();
                    fail("trailing comma");
                }
            }
        } else {
            invalidTypeOfNext();
        }
    }

    StartParams readObject()
    {
        advance();
        std::optional<std::string> path, arg;
        // Lets the first key come without a comma; each later one needs exactly one before it.
        bool first = true;
        for (;;) {
            skipWhitespace();
            char c = peekOrEof("EOF while parsing an object");
            if (c == '}') {
                advance();
                break;
            }
            if (!first) {
                if (c != ',') {
                    advance();
                    fail("expected `,` or `}`");
                }
                advance();
                skipWhitespace();
                c = peekOrEof("EOF while parsing an object");
                if (c == '}') {
                    advance();
                    fail("trailing comma");
                }
            }
            first = false;
            if (c != '"') {
                advance();
                fail("key must be a string");
            }
            const std::string key = readString();
            skipWhitespace();
            if (peekOrEof("EOF while parsing an object") != ':') {
                advance();
                fail("expected `:`");
            }
            advance();
            if (key == "path" || key == "arg") {
                std::optional<std::string> &field = key == "path" ? path : arg;
                // Checked before the second value is read, so a duplicate is refused whatever its
                // value, even one equal to the first. The optionals also tell a missing field from
                // one given as an empty string.
                if (field)
                    fail("duplicate field `" + key + "`");
                field = readStringField();
            } else {
                skipValue(1);
            }
        }
        // With both fields missing, path is the one reported.
        if (!path)
            fail("missing field `path`");
        if (!arg)
            fail("missing field `arg`");
        return {std::move(*path), std::move(*arg)};
    }

    StartParams readArray()
    {
        advance();
        StartParams params;
        // The order of these pointers is the order of the array form: path first, then arg.
        std::string *fields[] = {&params.path, &params.arg};
        for (int i = 0; i < 2; ++i) {
            skipWhitespace();
            if (peekOrEof("EOF while parsing a list") == ']') {
                advance();
                // i is the number of elements read so far: [] gives length 0 and ["a"] gives
                // length 1, while ["a",] is reported as a trailing comma below.
                fail("invalid length " + std::to_string(i) + ", expected " + kRecord + " with 2 elements");
            }
            if (i > 0) {
                if (s_[pos_] != ',') {
                    advance();
                    fail("expected `,` or `]`");
                }
                advance();
                skipWhitespace();
                if (peekOrEof("EOF while parsing a list") == ']') {
                    advance();
                    fail("trailing comma");
                }
            }
            *fields[i] = readStringField();
        }
        skipWhitespace();
        const char c = peekOrEof("EOF while parsing a list");
        advance();
        if (c == ']')
            return params;
        // Two elements are complete, so a comma is an error either way: before the closing bracket
        // it is a trailing comma, before anything else it starts a surplus element.
        if (c == ',') {
            skipWhitespace();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                advance();
                fail("trailing comma");
            }
            fail("trailing characters");
        }
        fail("expected `,` or `]`");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 0;
};

} // namespace

// The result owns its strings, so the body need not outlive the call.
StartParams readStartParams(std::string_view body)
{
    return Reader(body).read();
}

} // namespace hub
