/*
 * Decides whether a Content-Type header lets a body be read as JSON. isJsonContentType first
 * refuses bytes other than tab and printable ASCII, then a MediaTypeParser walks the header once
 * from left to right, and the type and subtype it hands back are compared. The parser holds only a
 * view and a position, so the pieces it returns point into the header's own text.
 */
#include "content_type.h"

#include <cctype>

namespace hub {

namespace {

bool isTokenChar(char c)
{
    // The cast is needed: passing a negative char to isalnum is undefined behaviour.
    if (std::isalnum(static_cast<unsigned char>(c)))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

class MediaTypeParser
{
public:
    explicit MediaTypeParser(std::string_view s)
        : s_(s)
    {
    }

    // type "/" subtype ["+" suffix] *( OWS ";" OWS name "=" ( token / quoted-string ) ) OWS
    bool parse(std::string_view &type, std::string_view &subtype)
    {
        type = token();
        if (type.empty() || !eat('/'))
            return false;
        std::string_view sub = token();
        if (sub.empty())
            return false;
        // '+' is a token character, so "json+x" arrives as one token and is cut to "json"; "+json"
        // is cut to nothing and refused.
        subtype = sub.substr(0, sub.find('+'));
        if (subtype.empty())
            return false;
        for (;;) {
            skipSpaces();
            if (pos_ == s_.size())
                return true;
            if (!eat(';'))
                return false;
            skipSpaces();
            // A closing semicolon is accepted, so "application/json;" ends here; in
            // "application/json;;" the second one gives an empty name and fails.
            if (pos_ == s_.size())
                return true;
            // No space may stand on either side of the equals sign.
            if (token().empty() || !eat('='))
                return false;
            if (pos_ < s_.size() && s_[pos_] == '"') {
                if (!quotedString())
                    return false;
            } else if (token().empty()) {
                return false;
            }
        }
    }

private:
    std::string_view token()
    {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && isTokenChar(s_[pos_]))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }

    bool eat(char c)
    {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void skipSpaces()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
            ++pos_;
    }

    bool quotedString()
    {
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            if (c == '\\') {
                if (pos_ == s_.size())
                    return false;
                // The escaped character is skipped unread, so an escaped quote does not close the
                // string.
                ++pos_;
            }
        }
        return false;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

} // namespace

bool isJsonContentType(std::optional<std::string_view> header)
{
    // A header that is present but empty is not this case: the parser refuses it for its missing
    // type.
    if (!header)
        return true;
    for (char c : *header) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 0x20 || b > 0x7E))
            return false;
    }
    std::string_view type, subtype;
    if (!MediaTypeParser(*header).parse(type, subtype))
        return false;
    return equalsIgnoringCase(type, "application") && equalsIgnoringCase(subtype, "json");
}

} // namespace hub
