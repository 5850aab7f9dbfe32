#include "windows_path_finder.h"

namespace vesk::crash_reporting::sentry {
namespace {

constexpr std::size_t npos = std::string::npos;

bool is_ascii_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A word character of the C locale: what decides whether a drive letter
// starts a word.
bool is_ascii_word(unsigned char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

// Every byte of a multi-byte UTF-8 character counts as a word character, so
// that a user name in any script is hashed too.
bool is_word(unsigned char c) {
    return is_ascii_word(c) || c >= 0x80;
}

bool is_separator(unsigned char c) {
    return c == '\\' || c == '/';
}

bool is_path_char(unsigned char c) {
    return is_word(c) || is_separator(c) || c == '.' || c == '(' || c == ')';
}

// Punctuation of names (anne-marie, O'Brien, jsmith+work, home$, percent
// escapes of file URLs, short names like JOHNSM~1), part of a path only
// between path characters.
bool is_name_punctuation(unsigned char c) {
    switch (c) {
        case '-':
        case '\'':
        case '+':
        case '$':
        case '%':
        case '^':
        case '`':
        case '~':
            return true;
        default:
            return false;
    }
}

bool is_server_char(unsigned char c) {
    return is_word(c) || c == '-' || c == '.' || c == '$';
}

bool is_white_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

unsigned char at(const std::string& text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// "C:\", "C:/", "\\" or "//" at i: where a path joined across spaces stops,
// so that two paths side by side are hashed one by one.
bool starts_next_path(const std::string& text, std::size_t i) {
    const unsigned char c = at(text, i);
    if (is_ascii_letter(c)) {
        return at(text, i + 1) == ':' && is_separator(at(text, i + 2));
    }
    return is_separator(c) && at(text, i + 1) == c;
}

// A word character that is not the drive letter of a path right after it.
bool may_end_path(const std::string& text, std::size_t i) {
    return is_word(at(text, i)) && !(at(text, i + 1) == ':' && is_separator(at(text, i + 2)));
}

}  // namespace

windows_path_finder::windows_path_finder(const std::string& text)
    : text_(text),
      next_(text.size(), npos),
      tail_end_(text.size(), npos),
      run_end_(text.size() + 1, text.size()),
      server_end_(text.size() + 1, text.size()),
      in_url_(text.size(), false) {
    const std::size_t size = text.size();
    for (std::size_t i = size; i-- > 0;) {
        const unsigned char c = at(text, i);
        const unsigned char after = at(text, i + 1);
        const bool same_run = ((c == ' ' || is_separator(c)) && after == c) ||
                              (is_name_punctuation(c) && is_name_punctuation(after));
        run_end_[i] = same_run ? run_end_[i + 1] : i + 1;
        server_end_[i] = is_server_char(c) ? server_end_[i + 1] : i;
        if (!is_path_char(c)) {
            continue;
        }
        std::size_t next = npos;
        if (is_path_char(after)) {
            next = i + 1;
        } else if (after == ' ' || is_name_punctuation(after)) {
            const std::size_t beyond = run_end_[i + 1];
            if (is_path_char(at(text, beyond)) &&
                (after != ' ' || !starts_next_path(text, beyond))) {
                next = beyond;
            }
        }
        next_[i] = next;
        if (next != npos && tail_end_[next] != npos) {
            tail_end_[i] = tail_end_[next];
        } else if (may_end_path(text, i)) {
            tail_end_[i] = i + 1;
        }
    }

    bool url = false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = at(text, i);
        if (is_white_space(c)) {
            url = false;
        } else if (c == ':' && at(text, i + 1) == '/' && at(text, i + 2) == '/') {
            url = true;
        }
        in_url_[i] = url;
    }
}

std::size_t windows_path_finder::path_end(std::size_t start) const {
    const unsigned char c = at(text_, start);
    if (is_ascii_letter(c) && at(text_, start + 1) == ':') {
        const unsigned char separator = at(text_, start + 2);
        const bool starts_word = start == 0 || !is_ascii_word(at(text_, start - 1));
        if (separator == '\\' || (separator == '/' && starts_word)) {
            return body_end(start + 3);
        }
        return npos;
    }
    if (is_separator(c)) {
        return server_path_end(start);
    }
    return npos;
}

std::size_t windows_path_finder::body_end(std::size_t body) const {
    // At least one path character before the last one.
    if (!is_path_char(at(text_, body)) || next_[body] == npos) {
        return npos;
    }
    return tail_end_[next_[body]];
}

std::size_t windows_path_finder::server_path_end(std::size_t start) const {
    const unsigned char separator = at(text_, start);
    if (separator == '/' && in_url_[start]) {
        return npos;
    }
    const std::size_t server = run_end_[start];
    if (server - start < 2) {
        return npos;
    }
    const unsigned char first = at(text_, server);
    std::size_t server_end = server + 1;
    if (is_word(first)) {
        server_end = server_end_[server];
    } else if (first != '.' && first != '?') {
        return npos;
    }
    if (at(text_, server_end) != separator) {
        return npos;
    }
    return body_end(server_end + 1);
}

}  // namespace vesk::crash_reporting::sentry
