#pragma once
// The four lines of the embedded message as the view shows and stores them.
#include <string>
#include <string_view>

#include "document/RadioData.h"

namespace kv {

constexpr int kEmbMsgLineCount = 4;
constexpr int kEmbMsgLineLength = 16;

// A line as its box shows it: blanks at the end removed, cut at the first NUL.
std::string EmbMsgLineShown(const FixedText<16>& line);
// A box's text as stored: 16 characters and more are cut to 16 and kept
// without a NUL; a shorter text is ended by one NUL and padded with blanks.
FixedText<16> EmbMsgLineStored(std::string_view text);
// Characters above 127 never reach a line from the keyboard.
bool IsEmbMsgChar(unsigned code);

}  // namespace kv
