// Solver runs on separate data share nothing: eight runs of different
// problems at once, each repeated, give exactly the traces (points,
// values, messages, results) of the same runs made one after another.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "problems.h"

namespace {

TEST(Threads, ConcurrentRunsMatchSerialRunsBitForBit)
{
    constexpr int threads = 8;
    constexpr int rounds = 40;
    const std::vector<robust::problem> all = robust::problems();
    ASSERT_GE(all.size(), static_cast<std::size_t>(threads));

    std::vector<std::string> serial;
    for (int t = 0; t < threads; ++t)
        serial.push_back(robust::trace_of(all[t]));

    std::vector<std::vector<std::string>> concurrent(threads);
    std::atomic<int> waiting{threads};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Start together, so that the runs overlap from the first call.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int r = 0; r < rounds; ++r)
                concurrent[t].push_back(robust::trace_of(all[t]));
        });
    for (std::thread &th : pool)
        th.join();

    for (int t = 0; t < threads; ++t)
        for (int r = 0; r < rounds; ++r)
            ASSERT_EQ(concurrent[t][r], serial[t]) << all[t].name << ", round " << r;
}

}  // namespace
