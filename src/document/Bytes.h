/*
 * Packs and unpacks record fields byte by byte. ByteWriter appends to a vector owned by the
 * caller, and ByteReader walks a buffer owned by the caller. Both take calls of the form (name,
 * field) with the same shape and ignore the name. 16-bit values go low byte first, and
 * FixedText<N> moves exactly N bytes with no terminator.
 */
#pragma once
// Explicit little-endian packing of record fields: no struct is ever copied as
// raw memory, so the layout on disk does not depend on the compiler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/FixedText.h"

namespace kv {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void operator()(const char*, const std::int16_t& v)
    {
        const auto u = static_cast<std::uint16_t>(v);
        out_.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    void operator()(const char*, const std::uint8_t& v) { out_.push_back(v); }
    template <std::size_t N>
    void operator()(const char*, const FixedText<N>& t)
    {
        for (std::size_t i = 0; i < N; ++i) out_.push_back(static_cast<std::uint8_t>(t.Data()[i]));
    }

private:
    std::vector<std::uint8_t>& out_;
};

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void operator()(const char*, std::int16_t& v)
    {
        const std::uint16_t lo = Next(), hi = Next();
        // lo and hi are rebuilt as an unsigned 16-bit value and only then cast to signed. So bytes
        // 0xFF 0xFF give -1, matching ByteWriter's cast of the signed value.
        v = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    void operator()(const char*, std::uint8_t& v) { v = Next(); }
    template <std::size_t N>
    void operator()(const char*, FixedText<N>& t)
    {
        for (std::size_t i = 0; i < N; ++i) t.Data()[i] = static_cast<char>(Next());
    }

private:
    // Past the end, 0 is returned and pos_ still advances. A short buffer therefore fills the
    // remaining fields with zeros instead of failing.
    std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : (++pos_, 0); }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace kv
