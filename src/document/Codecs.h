#pragma once
// Frequency, offset and tone codecs between display text and record form,
// the band clamping of entered frequencies, and the shared text operations.
// Numbers are always formatted and parsed with "." whatever the locale.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "document/Bands.h"
#include "platform/PlainText.h"
#include "settings/Services.h"

namespace kv {

// The numeric test used for every entered number and record text: optional
// blanks around an optional sign, digits with at most one point, an optional
// exponent ("200", "1.5", "-12", " 7 ", "1e3" pass; "", ".", "1,5", "12a" fail).
std::optional<double> ParseNumber(std::string_view text);
bool IsNumeric(std::string_view text);

// A record text of plain digits only (trailing blanks and NUL aside): the
// only form a stored frequency or offset takes; it always fits the field.
bool IsRecordDigits(std::string_view recordText);
// A frequency record text that names no frequency: "FFFFFFFF", blank, or a
// number-like text that is not plain digits ("9e99", "-4351250"), which no
// conversion could take safely.
bool IsNoFreq(std::string_view recordText);
// "#0.00000" with a point.
std::string FormatFreq(double value);

std::string DtmfDigitsToDisplay(std::string_view code);
std::string DtmfDigitsToRadio(std::string_view code);

// Record form to display text; "FFFFFFFF" or empty gives empty. A non-numeric
// text shows the fixed box "Not IsNumeric" and gives the band's low limit.
std::string FreqToDisplay(const CoreServices& s, const ModelState& model, std::string_view recordText);
// Display text to the 8-digit record form (digits beyond the eighth are cut).
std::string FreqToRecord(const ModelState& model, std::string_view displayText);
// Clamps an entered value into the current band (warning 9021 when warn).
std::string NormalizeFreq(const CoreServices& s, const ModelState& model, std::string_view value, bool warn);
std::string OffsetToDisplay(std::string_view offsetRecord, int shiftDir);
std::string TxToDisplay(std::string_view rxRecord, std::string_view offsetRecord, int shiftDir, bool useOffset);
// Sets shiftDir and gives the new offset in record form.
std::string TxFromDisplay(const CoreServices& s, const ModelState& model, std::string_view rxRecord,
                          std::string_view entered, bool offsetMode, std::string_view oldOffsetRecord,
                          int& shiftDir);

constexpr int kToneCount = 283;
// Entry texts of the tone list; index 0 is the none entry, whose text is a
// language text chosen by the view (14013 or 15030), so it is empty here.
const std::array<std::string, kToneCount>& ToneList();
std::string ToneText(int index);          // empty for 0 and outside 0..282
int ToneIndexOf(std::string_view text);   // -1 when no entry matches

}  // namespace kv
