/*
 * Tests extra_context_worker, which runs a provider and keeps the promise it is given. It sets the
 * promise to the provider's JSON, to an error object naming the exception, or to a timeout object
 * once the limit passes. run_worker hosts the worker on its own thread and reads the future before
 * joining. The late cases block their provider on a shared future that the test releases only
 * after checking the result, then join, so no thread outlives the test.
 */
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vesk/sentry/extra_context.h>

namespace {

using namespace vesk::crash_reporting::sentry;
using namespace std::chrono_literals;

// The lambda captures promise and provider by reference and moves them into the worker; this holds
// because the thread is joined before return.
nlohmann::json run_worker(extra_context_provider provider, std::chrono::milliseconds limit) {
    std::promise<nlohmann::json> promise;
    std::future<nlohmann::json> value = promise.get_future();
    std::thread worker(
        [&] { extra_context_worker(std::move(promise), std::move(provider), limit); });
    nlohmann::json result = value.get();
    worker.join();
    return result;
}

TEST(ExtraContextWorker, Table_ValueExceptionAndTimeout) {
    // A provider that answers gets a limit no loaded machine reaches; the late
    // one blocks until its result has been read, so timing cannot decide.
    std::promise<void> release;
    // Shared so the copy captured by the provider lambda can wait while the test keeps the promise
    // that releases it.
    std::shared_future<void> released = release.get_future().share();
    struct row {
        const char* name;
        extra_context_provider provider;
        std::chrono::milliseconds limit;
        nlohmann::json expected;
    };
    const row rows[] = {
        {"value",
         [] {
             return nlohmann::json{{"k", 1}};
         },
         10s, nlohmann::json{{"k", 1}}},
        {"standard exception", []() -> nlohmann::json { throw std::runtime_error("boom"); }, 10s,
         nlohmann::json{{"error", "exception"}, {"what", "boom"}}},
        {"other exception", []() -> nlohmann::json { throw 42; }, 10s,
         nlohmann::json{{"error", "exception"}, {"what", "unknown"}}},
    };
    // Each row's name is printed on failure to tell which case failed.
    for (const row& r : rows) {
        EXPECT_EQ(run_worker(r.provider, r.limit), r.expected) << r.name;
    }

    std::promise<nlohmann::json> promise;
    std::future<nlohmann::json> value = promise.get_future();
    std::thread worker([&] {
        extra_context_worker(
            std::move(promise),
            [released] {
                released.wait();
                return nlohmann::json(1);
            },
            50ms);
    });
    // The provider is still blocked here, so the worker must have kept the promise on the timeout
    // path after 50 ms.
    EXPECT_EQ(value.get(), (nlohmann::json{{"error", "timeout"}})) << "late";
    // Releasing before the join lets the blocked provider return; joining first would wait
    // forever.
    release.set_value();
    worker.join();
}

TEST(ExtraContextWorker, LateProvider_PromiseKeptBeforeTheProviderEnds) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<nlohmann::json> promise;
    std::future<nlohmann::json> value = promise.get_future();
    std::thread worker([&] {
        extra_context_worker(
            std::move(promise),
            [released] {
                released.wait();
                return nlohmann::json(1);
            },
            50ms);
    });

    // The provider is not released until later, so a worker that held the result until the
    // provider ended would miss this five-second wait.
    ASSERT_EQ(value.wait_for(5s), std::future_status::ready)
        << "the result waited for the provider";
    EXPECT_EQ(value.get(), (nlohmann::json{{"error", "timeout"}}));
    release.set_value();
    worker.join();
}

}  // namespace
