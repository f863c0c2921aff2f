// Containers, arena and queue against their usual peers. Each comparison
// ends with a line "ratio NAME = X.XX": our throughput over the peer's.

#include "common/ratio_reporter.h"
#include "qk/container/hash_table.h"
#include "qk/memory/arena_allocator.h"
#include "qk/util/sp_sc_blocking_unbounded_queue.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Runs the same workload over competing hash tables, allocators and queues, then prints how the
// project's own version compares with each peer. Template benchmarks drive the tables through
// small adapters, and both queues through one producer and consumer loop, so the two sides of a
// ratio do the same work. Input comes from fixed-seed generators, built on first use and then
// shared. Each benchmark reports a count of items processed. The main function runs them through a
// reporter, which afterwards pairs results by their registered names.
constexpr size_t kKeys = 100000;

// Pre-hashed keys, as the table's callers pass them (ids and addresses).
const std::vector<uint64_t>& keys() {
    // The fixed seed gives every table the same keys in the same order, so differences in time
    // come from the tables and not from the data.
    static const std::vector<uint64_t> k = [] {
        std::mt19937_64 rng(42);
        std::vector<uint64_t> v(kKeys);
        for (auto& x : v) x = rng();
        return v;
    }();
    return k;
}

// Setting the low bit keeps the content non-null even for key 0, so a hit can be told from the
// nullptr of a miss. Key 6 gives 7, and key 7 stays 7. The result is only a number in pointer form
// and must not be dereferenced.
void* contentFor(uint64_t key) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(key | 1));
}

// Adapters give the three tables one interface.
struct QkTable {
    qk::HashTable table;
    void insert(uint64_t k) { table.add(k, contentFor(k)); }
    void* find(uint64_t k) const { return table.get(k); }
    void erase(uint64_t k) { table.remove(k); }
};
struct StdTable {
    std::unordered_map<uint64_t, void*> table;
    void insert(uint64_t k) { table.emplace(k, contentFor(k)); }
    void* find(uint64_t k) const {
        auto it = table.find(k);
        return it == table.end() ? nullptr : it->second;
    }
    void erase(uint64_t k) { table.erase(k); }
};
struct AbslTable {
    absl::flat_hash_map<uint64_t, void*> table;
    void insert(uint64_t k) { table.emplace(k, contentFor(k)); }
    void* find(uint64_t k) const {
        auto it = table.find(k);
        return it == table.end() ? nullptr : it->second;
    }
    void erase(uint64_t k) { table.erase(k); }
};

// The table is built and destroyed inside the timed loop, so the figure covers growth from empty
// and teardown as well as the insertions.
template <typename Table>
void BM_HashInsert(benchmark::State& state) {
    for (auto _ : state) {
        Table t;
        for (uint64_t k : keys()) t.insert(k);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kKeys));
}

template <typename Table>
void BM_HashLookup(benchmark::State& state) {
    Table t;
    for (uint64_t k : keys()) t.insert(k);
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint64_t k : keys()) sum += reinterpret_cast<uintptr_t>(t.find(k));
        // Every other probe misses.
        for (uint64_t k : keys()) sum += reinterpret_cast<uintptr_t>(t.find(~k));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kKeys * 2));
}

template <typename Table>
void BM_HashErase(benchmark::State& state) {
    for (auto _ : state) {
        // Filling the table is kept off the clock. The destructor still runs with timing on, but
        // by then every key has been erased.
        state.PauseTiming();
        Table t;
        for (uint64_t k : keys()) t.insert(k);
        state.ResumeTiming();
        for (uint64_t k : keys()) t.erase(k);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kKeys));
}

BENCHMARK(BM_HashInsert<QkTable>)->Name("hash_insert/qk");
BENCHMARK(BM_HashInsert<StdTable>)->Name("hash_insert/unordered_map");
BENCHMARK(BM_HashInsert<AbslTable>)->Name("hash_insert/flat_hash_map");
BENCHMARK(BM_HashLookup<QkTable>)->Name("hash_lookup/qk");
BENCHMARK(BM_HashLookup<StdTable>)->Name("hash_lookup/unordered_map");
BENCHMARK(BM_HashLookup<AbslTable>)->Name("hash_lookup/flat_hash_map");
BENCHMARK(BM_HashErase<QkTable>)->Name("hash_erase/qk");
BENCHMARK(BM_HashErase<StdTable>)->Name("hash_erase/unordered_map");
BENCHMARK(BM_HashErase<AbslTable>)->Name("hash_erase/flat_hash_map");

// Scratch-style use: a burst of allocations of mixed sizes, freed newest
// first, as a frame or a layout pass does.
constexpr int kBurst = 64;

const std::vector<size_t>& burstSizes() {
    static const std::vector<size_t> sizes = [] {
        std::mt19937 rng(7);
        std::vector<size_t> v(kBurst);
        // The remainder lies in 0 to 240, so sizes run from 16 to 256 bytes: a draw of 240 gives
        // 256, and 241 wraps to 16.
        for (auto& s : v) s = 16 + rng() % 241;
        return v;
    }();
    return sizes;
}

void BM_ArenaBurst(benchmark::State& state) {
    // One arena serves all iterations, so its construction and destruction stay outside the
    // timing.
    qk::ArenaAllocator arena;
    void* ptrs[kBurst];
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            ptrs[i] = arena.alloc(burstSizes()[static_cast<size_t>(i)]);
            benchmark::DoNotOptimize(ptrs[i]);
        }
        for (int i = kBurst - 1; i >= 0; --i) arena.free(ptrs[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void BM_MallocBurst(benchmark::State& state) {
    void* ptrs[kBurst];
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            ptrs[i] = std::malloc(burstSizes()[static_cast<size_t>(i)]);
            // Making the pointer escape stops the compiler from removing a malloc and free pair
            // whose memory is otherwise unused.
            benchmark::DoNotOptimize(ptrs[i]);
        }
        for (int i = kBurst - 1; i >= 0; --i) std::free(ptrs[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

BENCHMARK(BM_ArenaBurst)->Name("alloc_free/arena");
BENCHMARK(BM_MallocBurst)->Name("alloc_free/malloc");

// The usual alternative to a lock-free queue: a deque under a mutex with a
// condition variable for the waiting consumer.
class MutexQueue {
public:
    void push(void* value) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            items.push_back(value);
        }
        // Notifying after the lock is released spares the woken consumer from blocking at once on
        // a mutex the producer still holds.
        ready.notify_one();
    }
    void* pop() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wakeups and items pushed before the wait began. There is
        // no timeout or close, so a pop with no later push blocks forever.
        ready.wait(lock, [this] { return !items.empty(); });
        void* value = items.front();
        items.pop_front();
        return value;
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<void*> items;
};

constexpr uintptr_t kMessages = 200000;

// Pop is passed in because the two queues take different arguments. The consumer must take exactly
// as many messages as the producer pushes.
template <typename Queue, typename Pop>
void runTwoThreads(benchmark::State& state, Pop pop) {
    for (auto _ : state) {
        Queue queue;
        std::thread producer([&queue] {
            // Counting from 1 keeps every message non-null.
            for (uintptr_t i = 1; i <= kMessages; ++i) queue.push(reinterpret_cast<void*>(i));
        });
        uintptr_t sum = 0;
        for (uintptr_t i = 0; i < kMessages; ++i) sum += reinterpret_cast<uintptr_t>(pop(queue));
        // The producer holds a reference to the queue, so it must be joined before the queue is
        // destroyed at the end of the iteration. Starting and joining the thread are part of the
        // measured time.
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMessages));
}

void BM_SpScQueue(benchmark::State& state) {
    runTwoThreads<qk::SpScBlockingUnboundedQueue>(state, [](qk::SpScBlockingUnboundedQueue& q) { return q.pop(-1); });
}
void BM_MutexQueue(benchmark::State& state) {
    runTwoThreads<MutexQueue>(state, [](MutexQueue& q) { return q.pop(); });
}

// Wall-clock time is needed because the main thread's CPU time would leave out the producer's work
// and the time spent blocked. This setting also adds "/real_time" to the reported name.
BENCHMARK(BM_SpScQueue)->Name("queue_two_threads/spsc")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexQueue)->Name("queue_two_threads/mutex_deque")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The ratios rest on the items_per_second counter, so a benchmark compared here must call
    // SetItemsProcessed.
    bench::RatioReporter reporter("items_per_second", benchmark::ConsoleReporter::OO_Defaults);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    // Arguments are the label, our benchmark, then the peer. The last two must match the
    // registered names, so renaming a benchmark means changing it here too.
    reporter.printRatio("hash_insert_vs_unordered_map", "hash_insert/qk", "hash_insert/unordered_map");
    reporter.printRatio("hash_insert_vs_flat_hash_map", "hash_insert/qk", "hash_insert/flat_hash_map");
    reporter.printRatio("hash_lookup_vs_unordered_map", "hash_lookup/qk", "hash_lookup/unordered_map");
    reporter.printRatio("hash_lookup_vs_flat_hash_map", "hash_lookup/qk", "hash_lookup/flat_hash_map");
    reporter.printRatio("hash_erase_vs_unordered_map", "hash_erase/qk", "hash_erase/unordered_map");
    reporter.printRatio("hash_erase_vs_flat_hash_map", "hash_erase/qk", "hash_erase/flat_hash_map");
    reporter.printRatio("arena_alloc_free_vs_malloc", "alloc_free/arena", "alloc_free/malloc");
    // These names carry the suffix that UseRealTime appends.
    reporter.printRatio("spsc_queue_vs_mutex_deque", "queue_two_threads/spsc/real_time",
                        "queue_two_threads/mutex_deque/real_time");
    return 0;
}
