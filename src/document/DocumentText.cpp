/*
 * Renders a document as readable plain text. The output starts with a header naming model and
 * band, then tables of channels, FM presets and test frequencies. "Name = value" blocks cover
 * optional features and DTMF settings, followed by a DTMF code table and the embedded message
 * lines. Table aligns columns, and PlainFields collects scalar fields through each record's
 * VisitFields hook. PrintableAscii and BytesToTerminal turn stored bytes into text a terminal can
 * show.
 */
#include "document/DocumentText.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/Codecs.h"

namespace kv {

// Keeps printable ASCII and writes every other byte as \xHH, so the result is pure ASCII; byte
// 0xE9 becomes "\xE9".
std::string PrintableAscii(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Reads bytes as Latin-1. C0 controls and 0x7F..0x9F are escaped as \xHH, and bytes from 0xA0 up
// are re-encoded as two-byte UTF-8. Example: 0xE9 gives C3 A9.
std::string BytesToTerminal(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

namespace {

std::string Quoted(std::string_view text) { return "\"" + PrintableAscii(StripText(text)) + "\""; }

// Columns as wide as their widest cell, two blanks apart, no trailing blanks.
class Table {
public:
    explicit Table(std::vector<std::string> header) : rows_{std::move(header)} {}
    void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    void Render(std::string& out, const char* indent = "  ") const
    {
        // Widths are sized from the header row, so no added row may have more cells than the
        // header.
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_)
            for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
        for (const auto& row : rows_) {
            std::string line = indent;
            for (std::size_t c = 0; c < row.size(); ++c) {
                line += row[c];
                // Example: with widths 3 and 6, the row "1", "x" becomes "  1    x", the first
                // cell padded by 3 - 1 + 2 = 4 blanks.
                if (c + 1 < row.size()) line.append(widths[c] - row[c].size() + 2, ' ');
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line;
            out += '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

// "Name = value" lines of a record's plain fields, in storage order, with the
// signs aligned; nested records and arrays are left to the caller.
struct PlainFields {
    std::vector<std::pair<std::string, std::string>> lines;

    template <class T>
    void operator()(const char* name, const T& field)
    {
        // Nested records and arrays add no line, so the caller can print them as tables; texts are
        // quoted after StripText and numbers are printed through int.
        if constexpr (FieldRecord<T> || IsStdArray<T>::value) {
            return;
        } else if constexpr (kIsFixedText<T>) {
            lines.emplace_back(name, Quoted(field.Str()));
        } else {
            lines.emplace_back(name, std::to_string(static_cast<int>(field)));
        }
    }

    void Render(std::string& out) const
    {
        std::size_t width = 0;
        // Example: names "Tot" and "Squelch" give width 7, so "Tot" gets four blanks before " = ".
        for (const auto& [name, value] : lines) width = std::max(width, name.size());
        for (const auto& [name, value] : lines)
            out += "  " + name + std::string(width - name.size(), ' ') + " = " + value + "\n";
    }
};

// FM presets hold digits in 10 Hz units; broadcast frequencies read best in kHz
// steps ("09050000" is 90.500). Anything else is shown as stored.
std::string FmFreqText(std::string_view record)
{
    const std::string digits = StripText(record);
    // At most nine digits keeps the value within std::stol's range even where long is 32 bits; any
    // other text is shown quoted as stored.
    const bool numeric = !digits.empty() && digits.size() <= 9 &&
                         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric) return Quoted(digits);
    // Example: "09050000" is 9050000; (9050000 + 50) / 100 = 90500 kHz, printed as "90.500". The
    // +50 rounds to the nearest kHz.
    const long khz = (std::stol(digits) + 50) / 100;
    std::string frac = std::to_string(khz % 1000);
    // frac is zero-padded to three places, so 88000 kHz prints "88.000", not "88.0".
    return std::to_string(khz / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::string ToneCell(int index)
{
    const std::string text = ToneText(index);
    return text.empty() ? "Off" : text;  // out-of-range indexes show the first entry, as the editors do
}

std::string OrNone(std::string text) { return text.empty() ? "-" : text; }

void Header(std::string& out, const RadioDataRec& doc)
{
    const std::string code = StripText(doc.Model.ModelCode.Str());
    const std::string name = ModelNameOf(code);
    const std::string band = BandTextOf(doc.Model.BandCode);
    out += "File tag : \"" + PrintableAscii(doc.FileTag.Str()) + "\"\n";
    // When the name lookup gives back the code unchanged, the model is reported as unknown.
    out += "Model    : " + PrintableAscii(code) + " (" + (name == code ? "unknown model" : name) + ")\n";
    out += "Band     : " + std::to_string(doc.Model.BandCode) + " (" + (band.empty() ? "unlisted band" : band) +
           ")\n";
}

void ChannelSection(std::string& out, const CoreServices& s, const ModelState& model, const RadioDataRec& doc)
{
    // The count is clamped before indexing Channels, while the heading shows the stored ChCount
    // and marks it when outside the range; a ChCount of -1 lists no rows.
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    out += "\nChannels (" + std::to_string(doc.ChCount);
    out += count == doc.ChCount ? ")\n" : ", outside 0.." + std::to_string(kMaxChannelEntries) + ")\n";
    Table table({"No.", "Rx MHz", "Tx MHz", "Shift", "Rx tone", "Tx tone", "Power", "Bandwidth", "Scan skip",
                 "Busy lock", "Name", "ID code"});
    for (int i = 0; i < count; ++i) {
        const ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
        const std::string rx = StripText(ch.RxFreq.Str());
        const std::string rxText = FreqToDisplay(s, model, rx);
        // A channel without receive frequency has no transmit frequency either.
        const std::string txText = rxText.empty() ? "" : TxToDisplay(rx, ch.Offset.Str(), ch.ShiftDir, false);
        // The offset magnitude is ignored without a direction and may be stale.
        const bool shifted = ch.ShiftDir == 1 || ch.ShiftDir == 2;
        // The VFO entry is recognised by its channel number kVfoChannel and labelled "VFO";
        // frequencies that display as empty show "-".
        table.Add({ch.ChNum == kVfoChannel ? "VFO" : std::to_string(ch.ChNum), OrNone(rxText), OrNone(txText),
                   shifted ? OffsetToDisplay(ch.Offset.Str(), ch.ShiftDir) : "none", ToneCell(ch.RxTone),
                   ToneCell(ch.TxTone), std::to_string(ch.TxPower), std::to_string(ch.Bandwidth),
                   std::to_string(ch.ScanSkip), std::to_string(ch.BusyLock), Quoted(ch.ChName.Str()),
                   Quoted(ch.IdCode.Str())});
    }
    table.Render(out);
}

void FmSection(std::string& out, const RadioDataRec& doc)
{
    out += "\nFM presets\n";
    Table table({"No.", "MHz"});
    bool any = false;
    for (std::size_t i = 0; i < doc.FMChannels.size(); ++i) {
        const FMChRec& fm = doc.FMChannels[i];
        // Presets with Empty set are skipped, and the rest keep their array position counted from
        // 1, so gaps show which slots are in use.
        if (fm.Empty != 0) continue;
        table.Add({std::to_string(i + 1), FmFreqText(fm.Freq.Str())});
        any = true;
    }
    if (any) table.Render(out);
    else out += "  (none)\n";
}

void TestFreqSection(std::string& out, const CoreServices& s, const ModelState& model, const RadioDataRec& doc)
{
    out += "\nTest frequencies\n";
    Table table({"Slot", "Freq1", "Freq2"});
    // Test slots are numbered from 0, unlike FM presets and DTMF memories.
    for (std::size_t i = 0; i < doc.TestFreqs.size(); ++i) {
        const TestFreqRec& t = doc.TestFreqs[i];
        table.Add({std::to_string(i), OrNone(FreqToDisplay(s, model, StripText(t.Freq1.Str()))),
                   OrNone(FreqToDisplay(s, model, StripText(t.Freq2.Str())))});
    }
    table.Render(out);
}

void DtmfSection(std::string& out, const RadioDataRec& doc)
{
    out += "\nDTMF\n";
    PlainFields settings;
    // PlainFields skips the nested code records, which the table below lists with their length and
    // digits.
    DTMFRec::VisitFields(doc.DTMF, settings);
    settings.Render(out);
    out += '\n';
    Table codes({"Code", "Len", "Digits"});
    const auto add = [&codes](std::string name, const DTMFCodeRec& c) {
        codes.Add({std::move(name), std::to_string(c.Len), Quoted(c.Code.Str())});
    };
    add("Bot", doc.DTMF.Bot);
    add("Eot", doc.DTMF.Eot);
    add("Stun", doc.DTMF.Stun);
    add("Kill", doc.DTMF.Kill);
    for (std::size_t i = 0; i < doc.DTMF.Memory.size(); ++i) add("Memory " + std::to_string(i + 1), doc.DTMF.Memory[i]);
    codes.Render(out);
}

}  // namespace

// Sections are appended in a fixed order, each after a blank line; the header lines come first
// with none before them.
std::string DocumentToText(const CoreServices& s, const ModelState& model, const RadioDataRec& doc)
{
    std::string out;
    Header(out, doc);
    ChannelSection(out, s, model, doc);
    FmSection(out, doc);
    TestFreqSection(out, s, model, doc);

    out += "\nOptional features\n";
    PlainFields options;
    OptFeaturesRec::VisitFields(doc.OptFeatures, options);
    options.Render(out);

    DtmfSection(out, doc);

    out += "\nEmbedded message\n";
    for (std::size_t i = 0; i < doc.EmbMsg.Line.size(); ++i)
        out += "  Line " + std::to_string(i + 1) + " = " + Quoted(doc.EmbMsg.Line[i].Str()) + "\n";
    return out;
}

}  // namespace kv
