/*
 * Formats printf-style text into a std::string by parsing the format itself, one conversion at a
 * time. Numbers, pointers and narrow chars are passed to snprintf with a rebuilt single-conversion
 * spec. Strings and wide text are converted to UTF-8 and padded here. Floating-point output always
 * uses a full stop. A malformed format, an unsupported conversion or undecodable wide text makes
 * the whole result empty instead of partial.
 */
#include <utils/string_format.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace utils::string {
namespace {

// One %-conversion of a format, with '*' widths resolved.
struct conversion {
    std::string flags;
    // The has_ flags tell an absent width or precision apart from an explicit 0, which printf
    // treats differently.
    bool has_width = false;
    int width = 0;
    bool has_precision = false;
    int precision = 0;
    std::string length;  // "", "hh", "h", "l", "ll", "j", "z", "t", "L"
    char type = 0;
};

// Rejects code points above 0x10FFFF and surrogates, leaving out unchanged. For example, 0xE9 has
// 8 significant bits, so it takes the two-byte branch: 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
bool append_utf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return true;
}

// Wide text (UTF-16 where wchar_t has 16 bits, UTF-32 otherwise) as UTF-8.
bool wide_to_utf8(const wchar_t* text, std::size_t count, std::string& out) {
    // On 16-bit wchar_t, a high surrogate is combined with the following low one. For D83D
    // followed by DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is four UTF-8 bytes. A
    // lone low surrogate reaches append_utf8 and is rejected there.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t cp = static_cast<std::uint32_t>(text[i]);
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate as the last unit has no partner, so the text fails.
            if (i + 1 == count) {
                return false;
            }
            const std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (!append_utf8(out, cp)) {
            return false;
        }
    }
    return true;
}

// Pads (or, with a precision, first cuts at a character boundary) an
// already-converted UTF-8 text the way %s would lay it out.
void append_laid_out(std::string& out, std::string text, const conversion& c) {
    // Precision counts bytes, and the cut steps back over continuation bytes. For example, "é" (C3
    // A9) with precision 1 gives cut 1, which lands on A9, so it moves back to 0 and the text
    // becomes empty.
    if (c.has_precision && c.precision >= 0 &&
        static_cast<std::size_t>(c.precision) < text.size()) {
        std::size_t cut = static_cast<std::size_t>(c.precision);
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    // Width padding also counts bytes, not characters.
    const bool left = c.flags.find('-') != std::string::npos;
    const std::size_t width = c.has_width && c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (!left) {
        out.append(pad, ' ');
    }
    out += text;
    if (left) {
        out.append(pad, ' ');
    }
}

// Formats one conversion of a narrow kind through the C library.
template <class T>
bool append_native(std::string& out, const conversion& c, T value) {
    // Widths read through '*' are already plain numbers here, and a negative one has already been
    // turned into the '-' flag.
    std::string spec = "%" + c.flags;
    if (c.has_width) {
        spec += std::to_string(c.width);
    }
    if (c.has_precision) {
        spec += "." + std::to_string(c.precision);
    }
    spec += c.length;
    spec += c.type;
    // A 128-byte stack buffer covers most results. Longer ones are formatted a second time into a
    // string of exactly the reported length.
    char small[128];
    const int needed = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (needed < 0) {
        return false;
    }
    std::string piece;
    if (static_cast<std::size_t>(needed) < sizeof small) {
        piece.assign(small, static_cast<std::size_t>(needed));
    } else {
        piece.resize(static_cast<std::size_t>(needed) + 1);
        // The second pass must produce the same count as the first, or the piece is rejected.
        if (std::snprintf(&piece[0], piece.size(), spec.c_str(), value) != needed) {
            return false;
        }
        piece.resize(static_cast<std::size_t>(needed));
    }
    // Only the first occurrence of the locale's decimal point is replaced, since one numeric
    // conversion yields one number.
    if (std::strchr("aAeEfFgG", c.type) != nullptr) {
        // The C library writes the decimal point of the current locale;
        // the system's texts always use a full stop.
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && std::strcmp(point, ".") != 0 && *point != '\0') {
            const std::size_t at = piece.find(point);
            if (at != std::string::npos) {
                piece.replace(at, std::strlen(point), ".");
            }
        }
    }
    out += piece;
    return true;
}

// The width of the type read through va_arg must match the length modifier, or later arguments
// would be read from the wrong place.
bool append_signed(std::string& out, conversion c, va_list& args) {
    if (c.length == "ll") {
        return append_native(out, c, va_arg(args, long long));
    }
    if (c.length == "l") {
        return append_native(out, c, va_arg(args, long));
    }
    if (c.length == "j") {
        return append_native(out, c, va_arg(args, std::intmax_t));
    }
    // The argument is read as ptrdiff_t, widened to long long, and the length is rewritten to "ll"
    // so that the spec passed to snprintf matches the value's type.
    if (c.length == "z" || c.length == "t") {
        c.length = "ll";
        return append_native(out, c, static_cast<long long>(va_arg(args, std::ptrdiff_t)));
    }
    return append_native(out, c, va_arg(args, int));  // "", "h", "hh": promoted to int
}

bool append_unsigned(std::string& out, conversion c, va_list& args) {
    if (c.length == "ll") {
        return append_native(out, c, va_arg(args, unsigned long long));
    }
    if (c.length == "l") {
        return append_native(out, c, va_arg(args, unsigned long));
    }
    if (c.length == "j") {
        return append_native(out, c, va_arg(args, std::uintmax_t));
    }
    // Same widening as the signed case, using size_t and unsigned long long.
    if (c.length == "z" || c.length == "t") {
        c.length = "ll";
        return append_native(out, c, static_cast<unsigned long long>(va_arg(args, std::size_t)));
    }
    return append_native(out, c, va_arg(args, unsigned int));
}

bool append_conversion(std::string& out, const conversion& c, va_list& args) {
    switch (c.type) {
        case 'd':
        case 'i':
            return append_signed(out, c, args);
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            return append_unsigned(out, c, args);
        // A %lc unit becomes UTF-8 here. A surrogate unit on its own fails.
        case 'c':
            if (c.length == "l") {
                // wint_t is narrower than int on Windows and then arrives promoted.
                using wint_arg =
                    std::conditional_t<(sizeof(std::wint_t) < sizeof(int)), int, std::wint_t>;
                const wchar_t unit = static_cast<wchar_t>(va_arg(args, wint_arg));
                std::string text;
                if (!wide_to_utf8(&unit, 1, text)) {
                    return false;
                }
                append_laid_out(out, text, c);
                return true;
            }
            // A narrow %c arrives promoted to int.
            return append_native(out, c, va_arg(args, int));
        case 's':
            // A null wide pointer prints as "(null)", the same as the narrow branch.
            if (c.length == "l") {
                const wchar_t* text = va_arg(args, const wchar_t*);
                std::string utf8;
                if (text == nullptr) {
                    utf8 = "(null)";
                } else if (!wide_to_utf8(text, std::wcslen(text), utf8)) {
                    return false;
                }
                append_laid_out(out, utf8, c);
                return true;
            } else {
                const char* text = va_arg(args, const char*);
                append_laid_out(out, text != nullptr ? text : "(null)", c);
                return true;
            }
        case 'p':
            return append_native(out, c, va_arg(args, void*));
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // Only L selects long double. Any other length reads a double, which is what float
            // arguments are promoted to.
            if (c.length == "L") {
                return append_native(out, c, va_arg(args, long double));
            }
            return append_native(out, c, va_arg(args, double));
        default:
            // %n and unknown conversions are refused.
            return false;
    }
}

}  // namespace

// Works on a va_copy, so the caller's list is not advanced. A null format gives an empty string.
std::string vformat(const char* fmt, va_list args) {
    std::string out;
    if (fmt == nullptr) {
        return out;
    }
    va_list ap;
    va_copy(ap, args);
    bool ok = true;
    const char* p = fmt;
    while (*p != '\0' && ok) {
        if (*p != '%') {
            // Copies a literal run up to the next '%' in one append.
            const char* next = std::strchr(p, '%');
            const std::size_t n = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        conversion c;
        // Flags are collected in the order given and passed through to snprintf unchanged.
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
            c.flags += *p++;
        }
        // A '*' width is read from the arguments. A negative value means left justification with
        // its magnitude, so -5 becomes the '-' flag with width 5.
        if (*p == '*') {
            c.has_width = true;
            c.width = va_arg(ap, int);
            if (c.width < 0) {
                c.flags += '-';
                c.width = -c.width;
            }
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            c.has_width = true;
            while (*p >= '0' && *p <= '9') {
                c.width = c.width * 10 + (*p++ - '0');
            }
        }
        if (*p == '.') {
            ++p;
            c.has_precision = true;
            // A negative '*' precision counts as no precision at all, as it does in printf.
            if (*p == '*') {
                c.precision = va_arg(ap, int);
                if (c.precision < 0) {
                    c.has_precision = false;
                }
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') {
                    c.precision = c.precision * 10 + (*p++ - '0');
                }
            }
        }
        // Two-letter modifiers are tested first, so "ll" is not taken as "l" followed by a stray
        // 'l'.
        if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) {
            c.length.assign(p, 2);
            p += 2;
        } else if (*p != '\0' && std::strchr("hljztL", *p) != nullptr) {
            c.length.assign(p, 1);
            ++p;
        }
        // A format that ends inside a conversion, such as "abc%", fails the whole call.
        if (*p == '\0') {
            ok = false;
            break;
        }
        c.type = *p++;
        ok = append_conversion(out, c, ap);
    }
    va_end(ap);
    // Any failure discards the text built so far.
    if (!ok) {
        out.clear();
    }
    return out;
}

// Variadic front end: gathers the arguments and hands them to vformat.
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string result = vformat(fmt, args);
    va_end(args);
    return result;
}

}  // namespace utils::string
