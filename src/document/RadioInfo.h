#pragma once
// The radio information record: read from the radio's information area,
// shown by the radio information view; it lives outside the document.
#include <string>

#include "document/Bands.h"
#include "document/FixedText.h"
#include "platform/Clock.h"

namespace kv {

struct RadioInfoRec {
    int BandCode = 0;
    std::string ModelCode;
    std::string VersionText;
    std::string InfoText00;      // sales area code
    FixedText<8> InfoText10;     // production batch
    FixedText<4> InfoText20;     // customer code
    FixedText<16> InfoText30;    // serial number
    FixedText<16> InfoText40;    // date of manufacture
    FixedText<16> InfoText50;    // date of repair
    FixedText<96> InfoText60;    // repair reason
    FixedText<16> InfoText1C0;   // dealer code
    FixedText<16> InfoText1D0;   // stock-in time
    FixedText<16> InfoText1E0;   // sales time
    FixedText<16> InfoText1F0;   // handler
    FixedText<16> InfoTextSpare; // shown by no view
};

// The record a new document starts with (current model and band, today's date).
RadioInfoRec DefaultRadioInfo(const ModelState& model, const CivilDate& today);

}  // namespace kv
