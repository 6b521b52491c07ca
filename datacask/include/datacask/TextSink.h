/*
 * Defines a receiver the data manager writes text into, and a buffer that implements it. A writer
 * calls Clear, then Append one or more times, and the caller reads the result through c_str, size
 * or str. TextBuffer keeps the text zero-terminated after every call, holding it in its 128-byte
 * inline array until a longer text needs a malloc'd block.
 */
#pragma once
// A caller-owned receiver of text. TextBuffer keeps short texts inline and moves
// to the heap, growing in 256-byte steps, when a text is longer.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

class ITextSink {
public:
    virtual void Append(const char* text, size_t length) = 0;
    virtual void Clear() = 0;

protected:
    // The destructor is protected and non-virtual, so a sink cannot be deleted through an
    // ITextSink pointer; its owner keeps control of its lifetime.
    ~ITextSink() = default;
};

class TextBuffer final : public ITextSink {
public:
    TextBuffer() = default;
    // Copying is deleted because data_ may point into the object's own inline_ array.
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    virtual ~TextBuffer() { Release(); }

    void Append(const char* text, size_t length) override {
        // The extra byte keeps room for the terminator written below.
        Reserve(length_ + length + 1);
        std::memcpy(data_ + length_, text, length);
        length_ += length;
        data_[length_] = '\0';
    }
    void Clear() override {
        length_ = 0;
        data_[0] = '\0';
    }

    const char* c_str() const { return data_; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    std::string str() const { return std::string(data_, length_); }

private:
    static constexpr size_t kInline = 128;
    static constexpr size_t kStep = 256;

    void Reserve(size_t needed) {
        if (needed <= capacity_) return;
        size_t capacity = capacity_;
        // Growth starts from the current capacity in 256-byte steps: appending 200 bytes to an
        // empty buffer needs 201, so the capacity goes from 128 to 384.
        while (capacity < needed)
            capacity += kStep;
        char* grown = static_cast<char*>(std::malloc(capacity));
        if (!grown) throw std::bad_alloc();
        // The terminator is copied too, so the text stays terminated in the new block.
        std::memcpy(grown, data_, length_ + 1);
        Release();
        data_ = grown;
        capacity_ = capacity;
    }
    void Release() {
        // Only a heap block is freed; afterwards the buffer is back on its inline array. Clear, by
        // contrast, keeps whatever capacity was reached.
        if (data_ != inline_) std::free(data_);
        data_ = inline_;
        capacity_ = kInline;
    }

    char inline_[kInline] = {};
    char* data_ = inline_;
    size_t capacity_ = kInline;
    size_t length_ = 0;
};
