#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace quennic::util {

// A named thread that runs the derived class's Run. The derived class owns
// the thread's whole life: it must make Run return and call Join before its
// own members go (Join is also the destructor's last resort).
class Thread {
public:
    static constexpr std::int32_t NormalPriority = 0;
    static constexpr std::uint32_t NoAffinity = UINT32_MAX;

    explicit Thread(std::string name);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread, which names itself and runs Run. Only the normal
    // priority without processor binding is supported (nothing asks for
    // more); other values raise the kit exception with the not-supported
    // code; a second Create raises the invalid-parameter code. Throws
    // std::system_error when the thread cannot be started.
    void Create(std::int32_t priority = NormalPriority, std::uint32_t affinity = NoAffinity);

    // Waits until Run has returned; does nothing when no thread was created
    // or when called on the thread itself.
    void Join();

    bool IsCreated() const noexcept { return thread.joinable(); }
    // True once Run has returned.
    bool IsFinished() const noexcept { return finished.load(std::memory_order_acquire); }
    // The system's id of the running thread (the Windows thread id), 0 until
    // the thread has started.
    std::uint32_t GetSystemId() const noexcept { return systemId.load(std::memory_order_acquire); }

    const std::string& GetName() const noexcept { return name; }

protected:
    // The thread body. Exceptions that escape it are caught and logged.
    virtual void Run() = 0;

private:
    void Entry() noexcept;

    std::string name;
    std::thread thread;
    std::atomic<std::uint32_t> systemId{0};
    std::atomic<bool> finished{false};
};

}  // namespace quennic::util
