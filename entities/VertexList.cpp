/*
 * Stores points in place or in one heap block, with capacity_ alone telling which of the two union
 * members is live. Growth goes through reserve, which copies the points before switching storage;
 * assignment and appending build on it, and moves hand the block over.
 */
#include "entities/VertexList.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

void VertexList::TakeFrom(VertexList& other) noexcept {
    if (other.OnHeap()) {
        heap_ = other.heap_;
        capacity_ = other.capacity_;
        size_ = other.size_;
        // Back to the in-place capacity, so the destructor of the other list does not free the
        // block this one now owns.
        other.capacity_ = kInline;
        other.size_ = 0;
    } else {
        std::memcpy(inline_, other.inline_, sizeof inline_);
        size_ = other.size_;
        other.size_ = 0;
    }
}

VertexList::VertexList(VertexList&& other) noexcept { TakeFrom(other); }

VertexList& VertexList::operator=(const VertexList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
}

VertexList& VertexList::operator=(VertexList&& other) noexcept {
    if (this == &other) return *this;
    Release();
    TakeFrom(other);
    return *this;
}

VertexList& VertexList::operator=(std::initializer_list<Vertex2> points) {
    assign(points.begin(), points.end());
    return *this;
}

void VertexList::Release() {
    if (OnHeap()) delete[] heap_;
    capacity_ = kInline;
    size_ = 0;
}

void VertexList::reserve(size_t n) {
    if (n <= capacity_) return;
    if (n > UINT32_MAX) throw std::length_error("VertexList::reserve");
    Vertex2* block = new Vertex2[n];
    std::memcpy(block, data(), size_ * sizeof(Vertex2));
    if (OnHeap()) delete[] heap_;
    // Written only after the copy, because heap_ shares its bytes with the in-place points.
    heap_ = block;
    capacity_ = uint32_t(n);
}

void VertexList::push_back(const Vertex2& v) {
    if (size_ == capacity_) {
        const Vertex2 copy = v;  // v may lie in the block about to be freed
        reserve(size_t(capacity_) * 2);
        data()[size_++] = copy;
        return;
    }
    data()[size_++] = v;
}

void VertexList::resize(size_t n) {
    reserve(n);
    Vertex2* d = data();
    // Only slots past the old size are zeroed; shrinking skips the loop and keeps the capacity.
    for (size_t i = size_; i < n; ++i) d[i] = Vertex2{};
    size_ = uint32_t(n);
}

void VertexList::assign(const Vertex2* first, const Vertex2* last) {
    clear();
    append(first, last);
}

void VertexList::append(const Vertex2* first, const Vertex2* last) {
    const size_t n = size_t(last - first);
    if (n == 0) return;
    // At least doubles: from 2 of 2, one more point reserves 4, ten more reserve 12.
    if (size_ + n > capacity_) reserve(std::max<size_t>(size_ + n, size_t(capacity_) * 2));
    std::memmove(data() + size_, first, n * sizeof(Vertex2));
    size_ += uint32_t(n);
}
