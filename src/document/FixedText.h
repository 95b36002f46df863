#pragma once
// A text field of exactly N characters, one byte per character, as stored in
// records and data files. Assignment pads with blanks or cuts; the stored bytes
// (padding, NUL) are kept exactly so files round-trip byte for byte.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

template <std::size_t N>
class FixedText {
public:
    FixedText() { bytes_.fill(' '); }
    FixedText(std::string_view value) { Assign(value); }  // NOLINT: implicit by design

    FixedText& operator=(std::string_view value) { Assign(value); return *this; }

    void Assign(std::string_view value)
    {
        bytes_.fill(' ');
        const std::size_t n = value.size() < N ? value.size() : N;
        for (std::size_t i = 0; i < n; ++i) bytes_[i] = value[i];
    }

    // All N characters, trailing blanks and NULs included.
    std::string Str() const { return std::string(bytes_.data(), N); }
    char* Data() { return bytes_.data(); }
    const char* Data() const { return bytes_.data(); }
    static constexpr std::size_t Size() { return N; }

    bool operator==(const FixedText&) const = default;

private:
    std::array<char, N> bytes_{};
};

template <class T>
constexpr bool kIsFixedText = false;
template <std::size_t N>
constexpr bool kIsFixedText<FixedText<N>> = true;

}  // namespace kv
