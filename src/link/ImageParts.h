#pragma once
// What each address of the radio image holds, in the terms of the document,
// so that a comparison of two images can say which channels or settings differ.
#include <vector>

#include "link/RadioImage.h"

namespace kv {

struct ImagePart {
    enum Kind {
        Channel,       // Index: channel number 1..128
        Vfo,
        FmPreset,      // Index: preset 1..20
        FmRadio,       // the FM radio's own frequency
        PowerOnText,
        DtmfCode,      // Index: 1 BOT, 2 EOT, 3 stun, 4 kill
        DtmfMemory,    // Index: memory 1..16
        OptFeatures,
        DtmfSettings,
        TestFreqs,
        EmbMsg,
        ModelBand,     // model, band, firmware and capability bytes
        Unused,
    };
    Kind kind = Unused;
    int Index = 0;
    bool operator==(const ImagePart&) const = default;
};

// The parts whose bytes differ between the two images, each once, in the
// order of the kinds above and then by index. The channel maps are compared bit by bit, so a channel that appears or
// disappears is named as that channel.
std::vector<ImagePart> DifferingParts(const RadioImage& expected, const RadioImage& actual);

}  // namespace kv
