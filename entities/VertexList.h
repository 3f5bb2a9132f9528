// The vertices of an entity: a vector of points that holds up to two of them
// in place, so a line, a circle, an arc or a point owns no heap block. Longer
// lists live in one heap block, grown by doubling like std::vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct Vertex2 {
    double x = 0, y = 0;
};

class VertexList {
public:
    static constexpr uint32_t kInline = 2;

    VertexList() {}
    VertexList(std::initializer_list<Vertex2> points) { assign(points.begin(), points.end()); }
    VertexList(const VertexList& other) { assign(other.begin(), other.end()); }
    VertexList(VertexList&& other) noexcept;
    VertexList& operator=(const VertexList& other);
    VertexList& operator=(VertexList&& other) noexcept;
    VertexList& operator=(std::initializer_list<Vertex2> points);
    ~VertexList() { Release(); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    Vertex2* data() { return OnHeap() ? heap_ : inline_; }
    const Vertex2* data() const { return OnHeap() ? heap_ : inline_; }
    Vertex2& operator[](size_t i) { return data()[i]; }
    const Vertex2& operator[](size_t i) const { return data()[i]; }
    Vertex2& front() { return data()[0]; }
    const Vertex2& front() const { return data()[0]; }
    Vertex2& back() { return data()[size_ - 1]; }
    const Vertex2& back() const { return data()[size_ - 1]; }

    Vertex2* begin() { return data(); }
    Vertex2* end() { return data() + size_; }
    const Vertex2* begin() const { return data(); }
    const Vertex2* end() const { return data() + size_; }

    void push_back(const Vertex2& v);
    // Room for n vertices in all; throws std::length_error past 2^32 - 1.
    void reserve(size_t n);
    void resize(size_t n);
    void clear() { size_ = 0; }
    void assign(const Vertex2* first, const Vertex2* last);
    VertexList& operator=(const std::vector<Vertex2>& points) {
        assign(points.data(), points.data() + points.size());
        return *this;
    }
    // Appends [first, last), which must not lie inside this list.
    void append(const Vertex2* first, const Vertex2* last);

private:
    bool OnHeap() const { return capacity_ > kInline; }
    void Release();
    // Moves the points of `other` (its heap block, or a copy of its points
    // in place) into this list, which holds no storage, and leaves `other` empty.
    void TakeFrom(VertexList& other) noexcept;

    union {
        Vertex2 inline_[kInline];
        Vertex2* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
};
