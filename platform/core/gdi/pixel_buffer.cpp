#include "platform/core/gdi/pixel_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <new>

#include "platform/core/world.h"

namespace win32::core {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Large stores given back are kept for the next store of about their size: where the kernel has no
// huge pages to give, a fresh store faults once per 4 KB page, which takes about as long as reading
// the image's file. An image opened after another, the source copy and the layer picture all reuse
// the stores their predecessors left. Like the heap's free memory, the kept stores are the
// process's, not the world's (world.h): they hold no pixels anyone can see.
struct KeptStore {
    void* start = nullptr;
    std::size_t length = 0;
};
constexpr std::size_t kKeptStores = 3;
constexpr std::size_t kMaxKeptBytes = std::size_t{512} << 20;

}  // namespace

struct KeptStores {
    KeptStore stores[kKeptStores];  // the most recently kept first
    ~KeptStores() {
        for (KeptStore& s : stores)
            if (s.start) munmap(s.start, s.length);
    }
};
void KeptStoresDeleter::operator()(KeptStores* part) const { delete part; }

namespace {

KeptStores& Kept() { return MadeOnFirstUse(g_core.keptStores); }

// A kept store of at least length bytes that wastes at most a quarter of itself, or none.
KeptStore TakeKeptStore(std::size_t length) {
    KeptStores& kept = Kept();
    for (std::size_t i = 0; i < kKeptStores; ++i) {
        KeptStore found = kept.stores[i];
        if (!found.start || found.length < length || found.length - length > found.length / 4) continue;
        std::move(kept.stores + i + 1, kept.stores + kKeptStores, kept.stores + i);
        kept.stores[kKeptStores - 1] = {};
        return found;
    }
    return {};
}

void KeepStore(void* start, std::size_t length) {
    KeptStore evicted{start, length};
    if (length <= kMaxKeptBytes) {
        KeptStores& kept = Kept();
            evicted = kept.stores[kKeptStores - 1];
        std::move_backward(kept.stores, kept.stores + kKeptStores - 1, kept.stores + kKeptStores);
        kept.stores[0] = {start, length};
        std::size_t total = 0;
        for (KeptStore& s : kept.stores) {
            total += s.length;
            if (total > kMaxKeptBytes && s.start) {
                munmap(s.start, s.length);
                s = {};
            }
        }
    }
    if (evicted.start) munmap(evicted.start, evicted.length);
}

}  // namespace

PixelBuffer::PixelBuffer(std::initializer_list<std::uint32_t> values) {
    Reserve(values.size());
    std::copy(values.begin(), values.end(), data_);
    size_ = values.size();
}

PixelBuffer::PixelBuffer(const PixelBuffer& other) {
    Reserve(other.size_);
    std::copy(other.begin(), other.end(), data_);
    size_ = other.size_;
}

void PixelBuffer::AllocateForOverwrite(std::size_t count) {
    if (count > capacity_ && Reserve(count) && mapped_)
        // Every page is about to be written: faulting them in at once costs a fraction of one trap each.
        madvise(data_, capacity_ * sizeof(std::uint32_t), MADV_POPULATE_WRITE);
    size_ = count;
}

void PixelBuffer::assign(std::size_t count, std::uint32_t value) {
    const bool zero = count > capacity_ && Reserve(count);
    size_ = count;
    if (!zero || value != 0) std::fill_n(data_, count, value);
}

void PixelBuffer::resize(std::size_t count) {
    if (count <= capacity_) {
        if (count > size_) std::fill(data_ + size_, data_ + count, 0u);
        size_ = count;
        return;
    }
    PixelBuffer grown;
    const bool zero = grown.Reserve(count);
    std::copy(begin(), end(), grown.data_);
    if (!zero) std::fill(grown.data_ + size_, grown.data_ + count, 0u);
    grown.size_ = count;
    swap(grown);
}

void PixelBuffer::swap(PixelBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_, other.mapped_);
}

bool PixelBuffer::Reserve(std::size_t count) {
    Release();
    if (count == 0) return true;
    if (count > (std::numeric_limits<std::size_t>::max() - 2 * kHugePage) / sizeof(std::uint32_t))
        throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (bytes < kHugePage) {
        data_ = new std::uint32_t[count];
        capacity_ = count;
        return false;
    }
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (const KeptStore kept = TakeKeptStore(length); kept.start) {
        data_ = static_cast<std::uint32_t*>(kept.start);
        capacity_ = kept.length / sizeof(std::uint32_t);
        mapped_ = true;
        return false;
    }
    // One huge page more than needed, so that a start on a huge-page boundary can be cut out.
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned != start) munmap(raw, aligned - start);
    if (aligned - start != kHugePage) munmap(reinterpret_cast<void*>(aligned + length), kHugePage - (aligned - start));
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // only a wish: small pages otherwise
    data_ = reinterpret_cast<std::uint32_t*>(aligned);
    capacity_ = length / sizeof(std::uint32_t);
    mapped_ = true;
    return true;
}

void PixelBuffer::Release() noexcept {
    if (mapped_)
        KeepStore(data_, capacity_ * sizeof(std::uint32_t));
    else
        delete[] data_;
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    mapped_ = false;
}

bool operator==(const PixelBuffer& a, const PixelBuffer& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace win32::core
