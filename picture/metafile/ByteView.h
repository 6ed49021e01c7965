#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixaro::metafile {

// Raised when a read would leave the bytes that are there. A player catches it per record
// and goes on with the next one.
struct OutOfBounds {};

// A bounds-checked little-endian view of a byte range. Offsets are relative to its start and
// every read is checked against its size, whatever the file claims.
class ByteView {
  public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Size() const { return size_; }
    const std::uint8_t* Data() const { return data_; }
    bool Has(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    ByteView Sub(std::size_t offset, std::size_t length) const {
        Require(offset, length);
        return ByteView(data_ + offset, length);
    }
    // From `offset` to the end; empty when `offset` lies beyond it.
    ByteView From(std::size_t offset) const {
        return offset >= size_ ? ByteView() : ByteView(data_ + offset, size_ - offset);
    }

    std::uint8_t U8(std::size_t offset) const {
        Require(offset, 1);
        return data_[offset];
    }
    std::uint16_t U16(std::size_t offset) const {
        Require(offset, 2);
        return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
    }
    std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
    std::uint32_t U32(std::size_t offset) const {
        Require(offset, 4);
        return static_cast<std::uint32_t>(data_[offset]) |
               static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(data_[offset + 3]) << 24;
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    float F32(std::size_t offset) const {
        const std::uint32_t bits = U32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

  private:
    void Require(std::size_t offset, std::size_t length) const {
        if (!Has(offset, length)) throw OutOfBounds{};
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pixaro::metafile
