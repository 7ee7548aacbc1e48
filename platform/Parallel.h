#pragma once
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace parallel {

// The cores this process may run on (fewer than the machine's where its
// affinity is limited, as in a container).
inline int cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs work(i) for every i in [0, count), on as many threads as there are
// cores (the calling one among them), each taking the next i when done
// with one. Returns when all have stopped; the first exception any work
// threw is thrown again here, and no work is started after it.
template <typename Work> void forEach(int count, const Work &work)
{
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    const auto run = [&] {
        for (int i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(errorLock);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    const int threads = std::min(count, cores());
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error &) {
            break;   // no more threads to be had: those made do the rest
        }
    }
    run();
    for (std::thread &h : helpers)
        h.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace parallel
