#pragma once
// The short replies of the radio, as the link engine's source files test them.
#include <cstdint>

#include "platform/FileSystem.h"

namespace kv {

inline constexpr std::uint8_t kAck = 0x06;

inline bool IsAck(const Bytes& r) { return r.size() == 1 && r[0] == kAck; }
inline bool IsProgramAck(const Bytes& r) { return r.size() == 3 && r[0] == 'R' && r[1] == 'V' && r[2] == kAck; }
inline bool IsIdentReply(const Bytes& r) { return r.size() == 16 && r[0] == 'P' && r[15] == kAck; }

}  // namespace kv
