// Work split into numbered blocks and run on the processor's cores: what the
// report uses to turn, measure and check the members of the family with
// 2^24 angles in a second or so.  The blocks' results are kept apart by the
// caller and combined in block order, so the figures do not depend on how
// many threads ran them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

// The cores this process may run on: those of its affinity mask where the
// system gives one (a run pinned with taskset to one core gets one thread,
// not one for each core of the machine), else the cores the system reports.
inline unsigned parallel_cores()
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls work(b) once for each block b from 0 to blocks - 1, on up to
// `workers` threads (0: one for each core of parallel_cores(); fewer where
// the system cannot start them all), and returns
// when every block is done.  Blocks must not write the same memory.  What a
// block throws (an allocation that fails) is thrown here once every thread
// has ended: the lowest-numbered block's, as if the blocks ran in turn.
template <class Work>
void for_each_block(uint64_t blocks, Work work, unsigned workers = 0)
{
    if (workers == 0) workers = parallel_cores();
    workers = static_cast<unsigned>(std::min<uint64_t>(workers, blocks));
    std::atomic<uint64_t> next{0};
    std::mutex failure_lock;
    uint64_t failed_block = blocks;
    std::exception_ptr failure;
    auto run = [&] {
        for (uint64_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            try {
                work(b);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failure_lock);
                if (b < failed_block) {
                    failed_block = b;
                    failure = std::current_exception();
                }
            }
        }
    };
    if (workers <= 1) {
        run();
    } else {
        std::vector<std::thread> threads;
        threads.reserve(workers - 1);
        // A thread the system cannot start (no memory left for its stack, a
        // limit on threads) leaves its blocks to those that did start: the
        // same work on fewer cores, rather than an error.
        try {
            for (unsigned t = 1; t < workers; ++t) threads.emplace_back(run);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        run();
        for (std::thread& t : threads) t.join();
    }
    if (failure) std::rethrow_exception(failure);
}
