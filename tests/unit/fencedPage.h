// A test's memory with no readable byte behind it: a read past the end of
// what a function may read faults instead of passing unseen.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

// One readable and writable page between two inaccessible ones. A block is
// placed flush against the upper or the lower fence.
class FencedPage {
public:
    FencedPage() {
        pageSize_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* mapping = mmap(nullptr, 3 * pageSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) return;
        base_ = static_cast<uint8_t*>(mapping);
        if (mprotect(base_ + pageSize_, pageSize_, PROT_READ | PROT_WRITE) != 0) {
            munmap(base_, 3 * pageSize_);
            base_ = nullptr;
        }
    }
    ~FencedPage() {
        if (base_ != nullptr) munmap(base_, 3 * pageSize_);
    }
    FencedPage(const FencedPage&) = delete;
    FencedPage& operator=(const FencedPage&) = delete;

    bool usable() const { return base_ != nullptr; }
    // A block of size bytes holding the given contents.
    uint8_t* place(const std::vector<uint8_t>& contents, bool againstUpperFence) {
        uint8_t* page = base_ + pageSize_;
        uint8_t* block = againstUpperFence ? page + pageSize_ - contents.size() : page;
        if (!contents.empty()) std::memcpy(block, contents.data(), contents.size());
        return block;
    }

private:
    size_t pageSize_ = 0;
    uint8_t* base_ = nullptr;
};
