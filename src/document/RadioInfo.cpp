/*
 * Builds the information record a new document starts with: band and model from the model state,
 * fixed version and code texts, the month in the batch text, and today's short date, with a NUL
 * after it, in four date fields.
 */
#include "document/RadioInfo.h"

#include <cstdio>

namespace kv {

RadioInfoRec DefaultRadioInfo(const ModelState& model, const CivilDate& today)
{
    RadioInfoRec r;
    r.BandCode = BandCodeOf(model.BandText);
    r.ModelCode = model.ModelCode;
    r.VersionText = "V2.00";
    r.InfoText00 = "0595";
    char month[8];
    // The month is kept to two digits with a leading zero, so month 7 gives "07-1-E-1".
    std::snprintf(month, sizeof month, "%02d", today.Month % 100);
    r.InfoText10 = std::string(month) + "-1-E-1";
    r.InfoText20 = "001A";
    const std::string date = ShortDateText(today) + std::string(1, '\0');
    r.InfoText40 = date;
    r.InfoText50 = date;
    r.InfoText1D0 = date;
    r.InfoText1E0 = date;
    const std::string blank(1, '\0');
    r.InfoText30 = blank;
    r.InfoText60 = blank;
    r.InfoText1C0 = blank;
    r.InfoText1F0 = blank;
    r.InfoTextSpare = blank;
    return r;
}

}  // namespace kv
