/*
 * Implements the lexical grammar of Windows paths on wide text. root_name_length recognises drive,
 * device and server prefixes, and relative_part_start, is_absolute and elements build on it to
 * split a path. join, equal, lexically_relative and lexically_normal work from these splits:
 * lexically_relative compares elements and rebuilds its result with join, and lexically_normal
 * rebuilds the text from the file-name elements. No function touches the file system, so each
 * result depends only on the characters given.
 */
#include "path_grammar.h"

namespace vesk::filesystem::grammar {
namespace {

bool is_ascii_letter(wchar_t c) noexcept {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The relative part with every run of separators written as one '\'.
std::wstring collapsed_relative_part(std::wstring_view text) {
    // The scan starts after the root and its separators, so the root is left out. For example,
    // "C:\a//b/" gives "a\b\".
    std::wstring result;
    bool in_run = false;
    for (std::size_t i = relative_part_start(text); i < text.size(); ++i) {
        if (is_separator(text[i])) {
            if (!in_run) {
                result.push_back(preferred_separator);
            }
            in_run = true;
        } else {
            result.push_back(text[i]);
            in_run = false;
        }
    }
    return result;
}

bool same_element(const element& left, const element& right) {
    // Root names still compare by exact text, so "c:" and "C:" differ.
    if (left.type != right.type) {
        return false;
    }
    // Root directories are equal however they are written.
    return left.type == element::kind::root_directory || left.text == right.text;
}

// "a\C:b" names a drive in the middle of a path; nothing can be relative to it.
bool relative_part_has_root_name(const std::vector<element>& parts) {
    for (const element& part : parts) {
        // Element text holds no separators, so only a drive form such as "C:b" can match.
        if (part.type == element::kind::file_name && root_name_length(part.text) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::size_t root_name_length(std::wstring_view text) noexcept {
    const std::size_t size = text.size();
    if (size < 2) {
        return 0;
    }
    // The drive test comes first, so "C:" or "c:x" gives 2 whatever follows.
    if (text[1] == L':' && is_ascii_letter(text[0])) {
        return 2;
    }
    if (!is_separator(text[0])) {
        return 0;
    }
    // Device prefixes "\\?\", "\\.\" and "\??\": the first three characters
    // name the device namespace, the separator after them is the root directory.
    if (size >= 4 && is_separator(text[3]) && (size == 4 || !is_separator(text[4]))) {
        // For example, "\\.\pipe" gives 3, which leaves the separator at index 3 as the root
        // directory.
        const bool dos_device = is_separator(text[1]) && (text[2] == L'?' || text[2] == L'.');
        const bool nt_device = text[1] == L'?' && text[2] == L'?';
        if (dos_device || nt_device) {
            return 3;
        }
    }
    // "\\server": up to the next separator.
    if (size >= 3 && is_separator(text[1]) && !is_separator(text[2])) {
        // For example, "\\server\share" gives 8. A lone "\a" falls through to 0 and is only a root
        // directory.
        std::size_t end = 3;
        while (end < size && !is_separator(text[end])) {
            ++end;
        }
        return end;
    }
    return 0;
}

std::size_t relative_part_start(std::wstring_view text) noexcept {
    // For example, "C:\\a" gives 4: the two-character root name, then both separators.
    std::size_t start = root_name_length(text);
    while (start < text.size() && is_separator(text[start])) {
        ++start;
    }
    return start;
}

bool is_absolute(std::wstring_view text) noexcept {
    const std::size_t name = root_name_length(text);
    if (name == 2) {  // only a drive root name is two characters long
        return has_root_directory(text);
    }
    // Server and device forms count as absolute; "\a" and "a" do not, having no root name.
    return name != 0;
}

std::size_t parent_path_length(std::wstring_view text) noexcept {
    // For example, "C:\a\b" gives 4, "a\b\" gives 3, "C:\" stays 3 and "a" gives 0.
    const std::size_t relative = relative_part_start(text);
    std::size_t end = text.size();
    while (end > relative && !is_separator(text[end - 1])) {
        --end;
    }
    while (end > relative && is_separator(text[end - 1])) {
        --end;
    }
    return end;
}

std::wstring join(std::wstring_view left, std::wstring_view right) {
    // An absolute right side replaces the left entirely.
    if (is_absolute(right)) {
        return std::wstring(right);
    }
    const std::size_t left_name = root_name_length(left);
    const std::size_t right_name = root_name_length(right);
    // A different root name on the right also replaces the left, so join("C:\a", "D:b") gives
    // "D:b". With the same name, "C:b" gives "C:\a\b".
    if (right_name != 0 && left.substr(0, left_name) != right.substr(0, right_name)) {
        return std::wstring(right);
    }
    std::wstring result;
    // For example, join("C:\a", "\b") gives "C:\b".
    if (right_name < right.size() && is_separator(right[right_name])) {
        // A rooted right side keeps only the left side's root name.
        result.assign(left.substr(0, left_name));
    } else {
        result.assign(left);
        // For example, "C:" + "x" gives "C:x", "\\server" + "share" gives "\\server\share", and an
        // empty left + "x" gives "x".
        if (left_name == left.size()) {
            // Left is a root name alone (or empty): "C:" takes a relative
            // path as is, "\\server" needs a separator before the share.
            if (left_name >= 3) {
                result.push_back(preferred_separator);
            }
        } else if (!is_separator(left.back())) {
            // A left side that already ends in a separator gets none added, so "a\" + "b" gives
            // "a\b".
            result.push_back(preferred_separator);
        }
    }
    result.append(right.substr(right_name));
    return result;
}

bool equal(std::wstring_view left, std::wstring_view right) {
    // Root names compare exactly, so "//s" and "\\s" differ.
    if (left.substr(0, root_name_length(left)) != right.substr(0, root_name_length(right))) {
        return false;
    }
    if (has_root_directory(left) != has_root_directory(right)) {
        return false;
    }
    return collapsed_relative_part(left) == collapsed_relative_part(right);
}

std::vector<element> elements(std::wstring_view text) {
    // For example, "C:\a\\b\" yields "C:", "\", "a", "b" and one empty name.
    std::vector<element> result;
    const std::size_t name = root_name_length(text);
    if (name != 0) {
        result.push_back({element::kind::root_name, text.substr(0, name)});
    }
    const std::size_t relative = relative_part_start(text);
    if (relative != name) {
        result.push_back({element::kind::root_directory, text.substr(name, relative - name)});
    }
    std::size_t begin = relative;
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !is_separator(text[end])) {
            ++end;
        }
        result.push_back({element::kind::file_name, text.substr(begin, end - begin)});
        std::size_t next = end;
        while (next < text.size() && is_separator(text[next])) {
            ++next;
        }
        if (next == text.size() && end != text.size()) {
            // A final separator after a file name yields one empty element.
            result.push_back({element::kind::file_name, std::wstring_view()});
        }
        begin = next;
    }
    return result;
}

std::wstring lexically_relative(std::wstring_view text, std::wstring_view base) {
    // The result is empty when the root names differ, when absoluteness differs, or when only the
    // base has a root directory.
    if (text.substr(0, root_name_length(text)) != base.substr(0, root_name_length(base)) ||
        is_absolute(text) != is_absolute(base) ||
        (!has_root_directory(text) && has_root_directory(base))) {
        return {};
    }
    const std::vector<element> mine = elements(text);
    const std::vector<element> theirs = elements(base);
    if (relative_part_has_root_name(mine) || relative_part_has_root_name(theirs)) {
        return {};
    }

    // For example, with text "C:\a\b\c" and base "C:\a\d", "C:", "\" and "a" match, and "d" adds
    // one level, giving "..\b\c".
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < mine.size() && b < theirs.size() && same_element(mine[a], theirs[b])) {
        ++a;
        ++b;
    }
    if (a == mine.size() && b == theirs.size()) {
        return L".";
    }
    // The base's root elements never count as levels to climb.
    while (b < theirs.size() && theirs[b].type != element::kind::file_name) {
        ++b;
    }
    long levels = 0;
    for (; b < theirs.size(); ++b) {
        const std::wstring_view part = theirs[b].text;
        // Empty and "." names add nothing, and ".." takes back one level.
        if (part.empty() || part == L".") {
            continue;
        }
        levels += part == L".." ? -1 : 1;
    }
    // For example, "a" relative to ".." has a count of -1 and gives empty.
    if (levels < 0) {
        return {};
    }
    // For example, "a\" relative to "a" leaves only the empty trailing name and gives ".".
    if (levels == 0 && (a == mine.size() || mine[a].text.empty())) {
        return L".";
    }
    std::wstring result;
    for (; levels > 0; --levels) {
        // Starting from empty, join gives "..", then "..\..".
        result = join(result, L"..");
    }
    for (; a < mine.size(); ++a) {
        result = join(result, mine[a].text);
    }
    return result;
}

std::wstring lexically_normal(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    // Separators inside the root name become '\', so "//server" gives "\\server".
    std::wstring result(text.substr(0, root_name_length(text)));
    for (wchar_t& c : result) {
        if (is_separator(c)) {
            c = preferred_separator;
        }
    }
    const bool rooted = has_root_directory(text);
    if (rooted) {
        result.push_back(preferred_separator);
    }

    std::vector<std::wstring_view> names;
    bool ends_as_directory = false;
    // For example, "a/./b/../c/" leaves the names a and c plus a final separator: "a\c\".
    for (const element& part : elements(text)) {
        if (part.type != element::kind::file_name) {
            continue;
        }
        if (part.text.empty() || part.text == L".") {
            ends_as_directory = true;
        } else if (part.text == L"..") {
            if (!names.empty() && names.back() != L"..") {
                names.pop_back();
                ends_as_directory = true;
            } else if (rooted) {
                ends_as_directory = true;  // nothing above the root
            } else {
                // A leading ".." of a relative path is kept, so "..\a" stays "..\a".
                names.push_back(part.text);
                ends_as_directory = false;
            }
        } else {
            names.push_back(part.text);
            ends_as_directory = false;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            result.push_back(preferred_separator);
        }
        result.append(names[i]);
    }
    // For example, "..\." gives "..", not "..\".
    if (ends_as_directory && !names.empty() && names.back() != L"..") {
        result.push_back(preferred_separator);
    }
    // For example, "a\.." and "." both normalise to ".".
    if (result.empty()) {
        result = L".";
    }
    return result;
}

}  // namespace vesk::filesystem::grammar
