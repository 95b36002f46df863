#pragma once
// ASCII text helpers shared by the file readers and the codecs. A blank is a
// space or a tab; case is folded for A-Z only, whatever the locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

constexpr bool SameTextNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A fixed record text as read: trailing spaces removed, then cut before the
// first NUL.
inline std::string StripText(std::string_view text)
{
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return std::string(text);
}

}  // namespace kv
