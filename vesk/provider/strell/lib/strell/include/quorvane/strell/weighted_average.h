#pragma once

#include <cstdint>

namespace quorvane::strell {

// The smoothed velocity of one axis: the weighted mean of the last three
// samples, the oldest weighted 1, the next 2, the newest 3.
class WeightedAverage {
public:
    // Adds a sample (dropping the oldest when three are held) and returns the
    // new average.
    float Add(float sample) noexcept {
        samples[tail] = sample;
        tail = (tail + 1) % kSlots;
        if (tail == head) {
            head = (head + 1) % kSlots;
        }
        float sum = 0;
        float weights = 0;
        float weight = 1;
        for (std::uint32_t i = head; i != tail; i = (i + 1) % kSlots) {
            sum += weight * samples[i];
            weights += weight;
            weight += 1;
        }
        return sum / weights;
    }

    void Clear() noexcept {
        head = 0;
        tail = 0;
    }

    bool IsEmpty() const noexcept { return head == tail; }

private:
    // Four slots hold at most three samples: head == tail means empty.
    static constexpr std::uint32_t kSlots = 4;

    float samples[kSlots] = {};
    std::uint32_t head = 0;  // the oldest held sample
    std::uint32_t tail = 0;  // where the next sample goes
};

}  // namespace quorvane::strell
