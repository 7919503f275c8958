#include "platform/core/gdi/worker_threads.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace win32::core {

namespace {

// A halving of a large image gains little past eight threads, the memory being busy by then, and
// each part must be large enough to pay for waking a thread: below about 2 MB, a split costs more
// than it saves even when the pixels come from the shared cache.
constexpr int kMostThreads = 8;
constexpr std::int64_t kLeastBytesPerPart = std::int64_t{2} << 20;

int MostThreads() {
    static const int n = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMostThreads));
    return n;
}

// Parts are taken as threads come free, so one woken late holds up the rest by a small part only.
constexpr int kPartsPerThread = 4;

using Task = void (*)(const void*, int);

class Pool {
public:
    // With fewer threads than asked for when the system has no more to give: the caller's own
    // thread takes whatever parts the others do not.
    explicit Pool(int helpers) {
        try {
            for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
        }
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Run(int parts, Task task, const void* context) {
        std::unique_lock lock(mutex_);
        task_ = task;
        context_ = context;
        parts_ = parts;
        next_ = 0;
        unfinished_ = parts;
        ++generation_;
        for (int i = 1; i < std::min<int>(parts, static_cast<int>(threads_.size()) + 1); ++i) wake_.notify_one();
        TakeParts(lock);
        finished_.wait(lock, [this] { return unfinished_ == 0; });
    }

    // A pool copied into a child by fork has no threads there; it is set aside, unused, so that
    // it is neither freed (its threads' objects would be joined) nor leaked.
    Pool* setAsideBefore = nullptr;

private:
    void TakeParts(std::unique_lock<std::mutex>& lock) {
        while (next_ < parts_) {
            int k = next_++;
            Task task = task_;
            const void* context = context_;
            lock.unlock();
            task(context, k);
            lock.lock();
            if (--unfinished_ == 0) finished_.notify_one();
        }
    }

    void Serve() {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = 0;
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            TakeParts(lock);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::uint64_t generation_ = 0;
    Task task_ = nullptr;
    const void* context_ = nullptr;
    int parts_ = 0, next_ = 0, unfinished_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// The process's pool, started on first use and stopped at exit; after that, parts run in turn.
struct PoolOwner {
    Pool* pool = nullptr;
    Pool* setAside = nullptr;
    bool closed = false;
    ~PoolOwner() {
        closed = true;
        delete pool;
    }
};

PoolOwner owner;

void SetInheritedPoolAside() {
    if (!owner.pool) return;
    owner.pool->setAsideBefore = owner.setAside;
    owner.setAside = owner.pool;
    owner.pool = nullptr;
}

Pool* ThePool() {
    if (!owner.pool && !owner.closed) {
        static const bool watchingForks = pthread_atfork(nullptr, nullptr, SetInheritedPoolAside) == 0;
        if (!watchingForks) return nullptr;
        owner.pool = new Pool(MostThreads() - 1);
    }
    return owner.pool;
}

}  // namespace

int PartsFor(std::int64_t bytes) {
    return static_cast<int>(std::clamp<std::int64_t>(bytes / kLeastBytesPerPart, 1, kPartsPerThread * MostThreads()));
}

void RunParts(int parts, Task run, const void* context) {
    Pool* pool = parts > 1 ? ThePool() : nullptr;
    if (pool) {
        pool->Run(parts, run, context);
        return;
    }
    for (int k = 0; k < parts; ++k) run(context, k);
}

}  // namespace win32::core
