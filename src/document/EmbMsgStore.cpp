/*
 * Converts a message line between its 16-byte stored form and the text of its box, where a text
 * shorter than 16 is stored with a NUL right after it and blank padding behind.
 */
#include "document/EmbMsgStore.h"

#include "document/Codecs.h"

namespace kv {

std::string EmbMsgLineShown(const FixedText<16>& line) { return StripText(line.Str()); }

FixedText<16> EmbMsgLineStored(std::string_view text)
{
    if (text.size() >= kEmbMsgLineLength) return FixedText<16>(text.substr(0, kEmbMsgLineLength));
    std::string stored(text);
    stored += '\0';
    return FixedText<16>(stored);
}

bool IsEmbMsgChar(unsigned code) { return code <= 127; }

}  // namespace kv
