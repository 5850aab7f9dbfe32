#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vesk::crash_reporting::sentry {

// Finds the Windows paths of a report message, for the anonymiser to hash.
//
// A path starts at a drive ("C:\", and "c:/" where the letter starts a word:
// a URL's scheme is no drive) or at a server: "\\server\", "//server/" (not
// inside a URL, which runs from "://" to the next white space, so that
// "https://host/a//b" stays a URL), a server name with "$" ("\\wsl$\"), and
// the device forms "\\.\" and "\\?\". Then come runs of path characters
// (word characters, every byte from 0x80 up, \ / . ( )); name punctuation
// (- ' + $ % ^ ` ~) counts only between them, so that "John%20Smith",
// "JOHNSM~1" and "O'Brien" stay whole while a quote or a dash after a path
// stays outside it; spaces join runs (Program Files, John Smith) but not
// where a dash, a quote or the next path follows. A path ends on a word
// character that is not the drive letter of the next path, and has at least
// two characters after its drive or server.
//
// Every question is answered in constant time from tables built in one pass
// from the end of the text, so that finding all paths of a text is linear in
// its length, whatever the text; a backtracking expression took seconds on
// a crafted 1 KiB message.
class windows_path_finder {
public:
    // text must outlive the finder.
    explicit windows_path_finder(const std::string& text);

    // The end (one past the last byte) of the path that starts at `start`,
    // or std::string::npos when no path starts there.
    std::size_t path_end(std::size_t start) const;

private:
    // The end of a path whose characters after the drive or server start at
    // `body`, or npos.
    std::size_t body_end(std::size_t body) const;
    std::size_t server_path_end(std::size_t start) const;

    const std::string& text_;
    // For a path character: the position of the next path character that a
    // path running through this one reaches (over one run of name
    // punctuation or of spaces at most), or npos.
    std::vector<std::size_t> next_;
    // For a path character: the end of the longest path tail that runs
    // through it and ends on a word character, or npos.
    std::vector<std::size_t> tail_end_;
    // The end of the run that starts at a position: of spaces, of name
    // punctuation, of backslashes or of slashes; one past the position for
    // any other character.
    std::vector<std::size_t> run_end_;
    // The end of the run of server-name characters that starts at a
    // position (the position itself when there is none).
    std::vector<std::size_t> server_end_;
    // Whether the position lies in a URL.
    std::vector<bool> in_url_;
};

}  // namespace vesk::crash_reporting::sentry
