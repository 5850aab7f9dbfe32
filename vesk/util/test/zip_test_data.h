#pragma once

// Member contents for the ZIP tests: incompressible, highly compressible and
// text-like bytes, each reproducible from a seed.

#include <cstddef>
#include <random>
#include <string>

namespace vesk::util::testing {

inline std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(engine() & 0xFF);
    }
    return bytes;
}

// Log-like lines with varying numbers, so that deflate finds matches but no
// single repeated block.
inline std::string text_bytes(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    static const char* const words[] = {"watchdog", "action", "journal", "timeout", "dump",
                                        "restart",  "window", "thread",  "queue",   "error"};
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        text += "2026-01-01 12:" + std::to_string(engine() % 60) + " [info] ";
        for (int i = 0; i < 6; ++i) {
            text += words[engine() % 10];
            text += ' ';
        }
        text += std::to_string(engine()) + "\n";
    }
    text.resize(size);
    return text;
}

}  // namespace vesk::util::testing
