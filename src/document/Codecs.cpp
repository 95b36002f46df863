/*
 * Converts between the radio's record texts (eight-digit frequency records, seven-digit offset
 * records with a shift direction) and the texts the user sees and types. ParseNumber is the single
 * strict number reader on which the other conversions rest. FormatFixed gives the fixed-point
 * texts, rounding decimal digits rather than binary values. Band limits from ModelState stand in
 * for out-of-band or unreadable frequencies, with a message through CoreServices. A lazily built
 * tone list maps tone indexes to names and back.
 */
#include "document/Codecs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/PlainText.h"

namespace kv {

namespace {

// ASCII digits only, independent of locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fixed-point text with at least intDigits integer digits. The value is first
// taken to 15 significant digits and then rounded half away from zero, so a
// typed 430.123455 gives 430.12346 although its binary value lies just below.
std::string FormatFixed(double value, int intDigits, int decimals)
{
    // Infinity and NaN are returned in to_chars' own text.
    if (!std::isfinite(value)) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, r.ptr);
    }
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);

    std::string units;  // the value in units of 10^-decimals, as decimal digits
    if (a == 0) {
        units = "0";
    } else {
        char buf[64];
        // Precision 14 in scientific form gives 15 significant digits. 430.123455 comes out as
        // digits "430123455000000" with exponent 2, hiding the binary error below the last digit.
        auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
        const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t ePos = sci.find('e');
        std::string digits;
        for (char c : sci.substr(0, ePos))
            if (IsDigit(c)) digits += c;
        int exponent = 0;
        std::string_view expText = sci.substr(ePos + 1);
        // from_chars does not accept a leading '+', so it is dropped first.
        if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
        std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

        // keep is the count of digits before the cut: exponent+1 integer digits plus the decimals.
        // For 430.123455 with 5 decimals, keep is 8, giving "43012345"; the next digit '5' rounds
        // this to "43012346".
        const long keep = static_cast<long>(exponent) + 1 + decimals;
        const long n = static_cast<long>(digits.size());
        // A negative keep means the value is far below the last unit, so it rounds to 0. With keep
        // 0 the first digit decides: 0.000006 at 5 decimals has exponent -6 and digit '6', so it
        // becomes one unit, 0.00001.
        if (keep < 0) {
            units = "0";
        } else if (keep == 0) {
            units = digits[0] >= '5' ? "1" : "0";
        } else if (keep >= n) {
            // Values with more digits than were kept, such as large integers, are padded with
            // zeros.
            units = digits + std::string(static_cast<std::size_t>(keep - n), '0');
        } else {
            units = digits.substr(0, static_cast<std::size_t>(keep));
            if (digits[static_cast<std::size_t>(keep)] >= '5') {
                // The carry runs left through nines; all nines, as "999", become "1000".
                int i = static_cast<int>(units.size()) - 1;
                for (; i >= 0 && units[static_cast<std::size_t>(i)] == '9'; --i)
                    units[static_cast<std::size_t>(i)] = '0';
                if (i < 0)
                    units.insert(units.begin(), '1');
                else
                    ++units[static_cast<std::size_t>(i)];
            }
        }
    }

    const std::size_t first = units.find_first_not_of('0');
    const bool zero = first == std::string::npos;
    units = zero ? "0" : units.substr(first);
    const std::size_t width = static_cast<std::size_t>(intDigits + decimals);
    // Padding to intDigits+decimals gives at least intDigits integer digits: 0.6 as 1,5 gives
    // units "60000", padded to "060000", which becomes "0.60000".
    if (units.size() < width) units.insert(0, width - units.size(), '0');

    std::string out = units.substr(0, units.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) out += '.' + units.substr(units.size() - static_cast<std::size_t>(decimals));
    // A value that rounds to zero is shown without a sign.
    if (negative && !zero) out.insert(out.begin(), '-');
    return out;
}

// The plain text of a number, as a band limit is shown when it stands in for
// an unreadable frequency ("400", not "400.00000").
std::string NumberText(double value)
{
    // to_chars without a format gives the shortest text that reads back to the same double.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// The record digits with the point put after the third character.
std::optional<double> RecordFreqValue(std::string_view record)
{
    // The first three characters are the integer part: "43012500" reads as 430.12500. A shorter
    // record such as "12" becomes "12.", which still parses.
    std::string t(record.substr(0, 3));
    t += '.';
    if (record.size() > 3) t += record.substr(3);
    return ParseNumber(t);
}

// Signed offset in MHz, from the offset record form and the shift direction.
double SignedOffset(std::string_view offsetRecord, int shiftDir)
{
    // An unreadable offset counts as 0.
    return ParseNumber(OffsetToDisplay(offsetRecord, shiftDir)).value_or(0);
}

std::string ToneListEntry(int index)
{
    static constexpr const char* kCtcss[50] = {
        "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
        "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
        "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
        "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
        "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};
    static constexpr const char* kDcs[116] = {
        "017", "023", "025", "026", "031", "032", "036", "043", "047", "050", "051", "053",
        "054", "055", "065", "071", "072", "073", "074", "114", "115", "116", "122", "125",
        "131", "132", "134", "135", "143", "145", "152", "155", "156", "162", "165", "172",
        "174", "205", "212", "217", "223", "225", "226", "243", "244", "245", "246", "251",
        "252", "254", "255", "261", "263", "265", "266", "271", "274", "305", "306", "311",
        "315", "325", "331", "332", "343", "345", "346", "351", "356", "364", "365", "371",
        "411", "412", "413", "423", "425", "431", "432", "445", "446", "452", "454", "455",
        "462", "464", "465", "466", "503", "506", "516", "523", "526", "532", "534", "546",
        "565", "606", "612", "624", "627", "631", "632", "645", "654", "662", "664", "703",
        "712", "723", "731", "732", "734", "743", "754", "765"};
    // Index 0 and negatives give an empty text. Indexes 1..50 are the first table, 51..166 the
    // second with "N" appended, and 167 onward the second again with "I".
    if (index <= 0) return {};
    if (index <= 50) return kCtcss[index - 1];
    if (index <= 166) return std::string(kDcs[index - 51]) + "N";
    return std::string(kDcs[index - 167]) + "I";
}

}  // namespace

// Accepts leading blanks, an optional sign (blanks may follow it), digits with an optional point
// (".5" and "5." both pass), an optional exponent that must have digits, and trailing blanks.
// Anything else, including hex, inf and nan, gives nullopt.
std::optional<double> ParseNumber(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    bool minus = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        minus = text[i] == '-';
        ++i;
        while (i < n && IsBlank(text[i])) ++i;
    }
    const std::size_t bodyStart = i;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
    }
    // A lone sign or point has no digits and is refused.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    const std::size_t bodyEnd = i;
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n) return std::nullopt;

    // The body is rebuilt without the blanks after the sign and without '+', which from_chars
    // rejects. A value out of double range, such as "1e999", makes from_chars fail and so gives
    // nullopt.
    std::string body;
    if (minus) body += '-';
    body += text.substr(bodyStart, bodyEnd - bodyStart);
    double value = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), value);
    if (r.ec != std::errc{} || r.ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

bool IsNumeric(std::string_view text) { return ParseNumber(text).has_value(); }

bool IsRecordDigits(std::string_view recordText)
{
    const std::string t = StripText(recordText);
    // An empty text is not record digits.
    return !t.empty() && std::all_of(t.begin(), t.end(), IsDigit);
}

bool IsNoFreq(std::string_view recordText)
{
    const std::string t = StripText(recordText);
    // A record names no frequency when it is empty, is the all-F pattern, or is a number that is
    // not plain digits, such as "430.125" or "-1".
    return t.empty() || t == "FFFFFFFF" || (IsNumeric(t) && !IsRecordDigits(t));
}

// "#0.00000": at least one integer digit and five decimals.
std::string FormatFreq(double value) { return FormatFixed(value, 1, 5); }

std::string DtmfDigitsToDisplay(std::string_view code)
{
    std::string out(code);
    for (char& c : out) {
        if (c == 'E') c = '*';
        else if (c == 'F') c = '#';
    }
    return out;
}

std::string DtmfDigitsToRadio(std::string_view code)
{
    std::string out(code);
    for (char& c : out) {
        if (c == '*') c = 'E';
        else if (c == '#') c = 'F';
    }
    return out;
}

std::string FreqToDisplay(const CoreServices& s, const ModelState& model, std::string_view recordText)
{
    const std::string t = StripText(recordText);
    // Blanks with tabs among them name no frequency either.
    if (IsNoFreq(recordText) || TrimBlanks(t).empty()) return {};
    std::optional<double> value;
    // A record that is neither empty nor numeric, such as one with letters among the digits, shows
    // the message and gives the band's lower limit in short form.
    if (IsNumeric(t)) value = RecordFreqValue(t);
    if (!value) {
        ShowText(s, 0, "Not IsNumeric");
        return NumberText(model.BandLow);
    }
    return FormatFreq(*value);
}

std::string FreqToRecord(const ModelState& model, std::string_view displayText)
{
    if (displayText.empty()) return {};
    std::string t(TrimBlanks(displayText));
    // Unreadable display text is replaced by the band's lower limit.
    if (!IsNumeric(t)) t = NumberText(model.BandLow);
    const std::size_t point = t.find('.');
    // The three characters before the point are kept: "430.125" becomes "430125" and is padded to
    // "43012500"; "430" becomes "43000000".
    if (point != std::string::npos) t = t.substr(0, 3) + t.substr(point + 1);
    if (t.size() > 8) t.resize(8);
    else t.append(8 - t.size(), '0');
    return t;
}

std::string NormalizeFreq(const CoreServices& s, const ModelState& model, std::string_view value, bool warn)
{
    const auto v = ParseNumber(value);
    // Unparsable input becomes the lower limit. With a band of 400..470, "480" gives "470.00000",
    // and message 9021 appears when warn is set.
    double result = model.BandLow;
    bool outside = true;
    if (v) {
        if (*v < model.BandLow) result = model.BandLow;
        else if (*v > model.BandHigh) result = model.BandHigh;
        else { result = *v; outside = false; }
    }
    if (outside && warn) ShowMessage(s, 9021, PromptButtons::Ok, PromptIcon::Warning);
    return FormatFreq(result);
}

std::string OffsetToDisplay(std::string_view offsetRecord, int shiftDir)
{
    std::string t = StripText(offsetRecord);
    // An unreadable offset record is read as zero.
    if (!IsRecordDigits(t)) t = "0000000";
    // The first two characters are the integer part and the last five the fraction: "0600000" with
    // shiftDir 1 gives "-6.00000". Directions other than 1 and 2 give no sign.
    const std::string composed =
        t.substr(0, 2) + "." + (t.size() > 5 ? t.substr(t.size() - 5) : t);
    const double value = ParseNumber(composed).value_or(0);
    const char* sign = shiftDir == 1 ? "-" : shiftDir == 2 ? "+" : "";
    return sign + FormatFreq(value);
}

std::string TxToDisplay(std::string_view rxRecord, std::string_view offsetRecord, int shiftDir, bool useOffset)
{
    if (useOffset) return OffsetToDisplay(offsetRecord, shiftDir);
    const std::string rx = StripText(rxRecord);
    // Without a receive frequency there is no transmit frequency to show.
    if (IsNoFreq(rx) || !IsNumeric(rx)) return {};
    const auto rxValue = RecordFreqValue(rx);
    if (!rxValue) return {};
    double tx = *rxValue;
    // The offset is applied only for direction 1 or 2, and a negative result is shown as its
    // magnitude.
    if (shiftDir == 1 || shiftDir == 2) tx += SignedOffset(offsetRecord, shiftDir);
    return FormatFreq(std::fabs(tx));
}

std::string TxFromDisplay(const CoreServices& s, const ModelState& model, std::string_view rxRecord,
                          std::string_view entered, bool offsetMode, std::string_view oldOffsetRecord,
                          int& shiftDir)
{
    // The old magnitude survives when input is missing or unreadable, and when the entered
    // frequency equals the receive frequency; in those cases the direction becomes 0.
    const double oldMagnitude = std::fabs(SignedOffset(oldOffsetRecord, 0));
    double magnitude = oldMagnitude;
    int dir = 0;

    const std::string rxText = FreqToDisplay(s, model, rxRecord);
    const auto rx = ParseNumber(rxText);
    const auto value = ParseNumber(entered);
    if (rxText.empty() || entered.empty() || !rx || !value) {
        dir = 0;
    } else if (offsetMode) {
        // The sign typed by the user gives the direction; blanks before it are ignored.
        const std::string_view t = TrimBlanks(entered);
        // The text is not empty here because it parsed; an unsigned offset gives direction 0.
        dir = t.front() == '-' ? 1 : t.front() == '+' ? 2 : 0;
        magnitude = std::fabs(*value);
    } else {
        const double difference = *value - *rx;
        // Receive 440 and entry 445 give direction 2 and magnitude 5, so FormatFixed gives
        // "05.00000" and the record "0500000".
        if (difference > 0) {
            dir = 2;
            magnitude = difference;
        } else if (difference < 0) {
            dir = 1;
            magnitude = -difference;
        }
    }
    shiftDir = dir;
    const std::string f = FormatFixed(magnitude, 2, 5);  // "00.00000"
    return f.substr(0, 2) + f.substr(f.size() - 5);
}

const std::array<std::string, kToneCount>& ToneList()
{
    // Built once on the first call; C++ static initialisation runs this lambda a single time even
    // with several threads.
    static const std::array<std::string, kToneCount> list = [] {
        std::array<std::string, kToneCount> l;
        for (int i = 0; i < kToneCount; ++i) l[static_cast<std::size_t>(i)] = ToneListEntry(i);
        return l;
    }();
    return list;
}

std::string ToneText(int index)
{
    // Indexes outside 0..kToneCount-1 give an empty text.
    if (index < 0 || index >= kToneCount) return {};
    return ToneList()[static_cast<std::size_t>(index)];
}

int ToneIndexOf(std::string_view text)
{
    const auto& list = ToneList();
    // The match is exact text, so "67" does not find "67.0"; no match gives -1.
    for (int i = 0; i < kToneCount; ++i)
        if (list[static_cast<std::size_t>(i)] == text) return i;
    return -1;
}

}  // namespace kv
