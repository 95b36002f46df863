#pragma once
// The readable report of a document, for the command line's dump: header,
// channel table, FM presets, test frequencies, options, DTMF and message.
#include <string>
#include <string_view>

#include "document/Bands.h"
#include "document/RadioData.h"
#include "settings/Services.h"

namespace kv {

// A record text for a UTF-8 terminal: each byte is the character of that
// code (Latin-1), so no byte is lost or replaced; control bytes are written
// as \xNN, so a radio's text cannot steer the terminal.
std::string BytesToTerminal(std::string_view text);

// Plain ASCII, for reports that must read the same in every terminal: bytes
// outside printable ASCII are written as \xNN.
std::string PrintableAscii(std::string_view text);

// Plain ASCII: bytes outside printable ASCII in texts are written as \xNN.
// model gives the band limits for the display of non-numeric frequencies.
std::string DocumentToText(const CoreServices& s, const ModelState& model, const RadioDataRec& doc);

}  // namespace kv
