// A binary heap of bare 64-bit keys, over an array its owner keeps: the
// search queue's two levels hold theirs in one array, one heap growing from
// its front and the other from its back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace viapath {

// A binary heap of keys at root[kStep * k], k = 1 .. size: growing upwards
// from the front of an array, or downwards from its back.
template <int kStep>
class KeyHeap {
public:
    // A heap of the `size` keys already laid out as one at `root`.
    explicit KeyHeap(std::uint64_t* root, std::size_t size = 0) : root_(root), size_(size) {}
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint64_t top() const { return at(1); }
    std::uint64_t at(std::size_t k) const { return root_[kStep * static_cast<std::ptrdiff_t>(k)]; }

    void push(std::uint64_t key) {
        std::size_t at = ++size_;
        for (; at > 1 && slot(at / 2) > key; at /= 2) slot(at) = slot(at / 2);
        slot(at) = key;
    }
    std::uint64_t pop() {
        const std::uint64_t top = slot(1);
        const std::uint64_t last = slot(size_--);
        std::size_t at = 1;
        for (;;) {
            std::size_t child = at * 2;
            if (child < size_) {
                child += slot(child + 1) < slot(child);
            } else if (child > size_) {
                break;
            }
            if (last <= slot(child)) break;
            slot(at) = slot(child);
            at = child;
        }
        slot(at) = last;
        return top;
    }

private:
    std::uint64_t& slot(std::size_t k) { return root_[kStep * static_cast<std::ptrdiff_t>(k)]; }

    std::uint64_t* root_;
    std::size_t size_ = 0;
};

}  // namespace viapath
