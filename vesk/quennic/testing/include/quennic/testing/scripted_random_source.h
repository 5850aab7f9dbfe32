#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include <quennic/util/random_source.h>

namespace quennic::testing {

// A random source that serves the bytes a test scripted, in order. When the
// script runs out it either serves a counting pattern (0, 1, 2, ... per
// call) or comes back short, as the test chooses. It counts calls and bytes.
class ScriptedRandomSource : public util::RandomSource {
public:
    enum class WhenEmpty { CountingBytes, ShortRead };

    explicit ScriptedRandomSource(WhenEmpty whenEmpty = WhenEmpty::CountingBytes)
        : whenEmpty(whenEmpty) {}

    void Push(const std::vector<std::uint8_t>& bytes) {
        script.insert(script.end(), bytes.begin(), bytes.end());
    }
    // A value for Getui32 (least significant byte first).
    void PushUi32(std::uint32_t value) {
        Push({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
    }

    std::size_t GetBytes(void* buffer, std::size_t count) override {
        ++calls;
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t done = 0;
        while (done < count && !script.empty()) {
            out[done++] = script.front();
            script.pop_front();
        }
        if (whenEmpty == WhenEmpty::CountingBytes) {
            for (std::uint8_t next = 0; done < count; ++next) {
                out[done++] = next;
            }
        }
        bytesServed += done;
        return done;
    }

    std::size_t calls = 0;
    std::size_t bytesServed = 0;

private:
    WhenEmpty whenEmpty;
    std::deque<std::uint8_t> script;
};

// Installs a random source for the life of a scope.
class ScopedRandomSource {
public:
    explicit ScopedRandomSource(util::RandomSource& source)
        : previous(util::RandomSource::Install(&source)) {}
    ~ScopedRandomSource() { util::RandomSource::Install(previous); }
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    util::RandomSource* previous;
};

}  // namespace quennic::testing
