/*
 * Converts a document record to indented JSON text and back. Writing walks the record through its
 * VisitFields hook with JsonWriter, turning nested records into objects, std::arrays into arrays,
 * fixed texts into escaped strings and numbers into decimals. Reading takes two passes. JsonParser
 * first builds a JsonValue tree from the whole text and throws SyntaxError at the first grammar
 * fault. Filler then walks the record's fields again, copies each matching value in and stops at
 * the first mismatch. DocumentFromJson fills a fresh record, so the caller's record changes only
 * when both passes succeed.
 */
#include "document/DocumentJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace kv {
namespace {

// ---------------------------------------------------------------- writing

class JsonWriter {
public:
    // The writer appends to the caller's string, which must outlive it. depth_ sets the two-blank
    // indent, and first_ tells NextItem and Close whether the current container already holds an
    // item.
    explicit JsonWriter(std::string& out) : out_(out) {}

    // Called by VisitFields for every member of the record being written.
    template <class T>
    void operator()(const char* name, const T& field)
    {
        // Key and value go on a fresh indented line, preceded by a comma unless this is the
        // container's first member.
        NextItem();
        out_ += '"';
        out_ += name;
        out_ += "\": ";
        Value(field);
    }

    template <class T>
    void Value(const T& v)
    {
        // Dispatch happens at compile time: records become objects with one member per visited
        // field, and arrays become JSON arrays. Fixed texts become strings, and anything else must
        // be Integer or Byte, written as a plain decimal through int.
        if constexpr (FieldRecord<T>) {
            Open('{');
            T::VisitFields(v, *this);
            Close('}');
        } else if constexpr (IsStdArray<T>::value) {
            Open('[');
            for (const auto& element : v) {
                NextItem();
                Value(element);
            }
            Close(']');
        } else if constexpr (kIsFixedText<T>) {
            Text(v.Data(), T::Size());
        } else {
            static_assert(std::is_same_v<T, Integer> || std::is_same_v<T, Byte>);
            char buf[8];
            // to_chars writes no terminator, so only the range up to r.ptr is appended.
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int>(v));
            out_.append(buf, r.ptr);
        }
    }

private:
    // Open resets first_ so the next item starts without a comma.
    void Open(char bracket)
    {
        out_ += bracket;
        ++depth_;
        first_ = true;
    }
    // Close sets first_ false so that an item following this container in its parent gets a comma.
    // Example: a record with one field a = 1 writes "{", then NextItem adds "\n  " and "\"a\": 1",
    // and Close drops to depth 0 and writes "\n}".
    void Close(char bracket)
    {
        --depth_;
        if (!first_) Newline();  // an empty container stays on one line
        out_ += bracket;
        first_ = false;
    }
    void NextItem()
    {
        if (!first_) out_ += ',';
        first_ = false;
        Newline();
    }
    void Newline()
    {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
    }
    // Each byte is one code point; everything outside printable ASCII is
    // escaped so the output is plain ASCII whatever the stored bytes are.
    void Text(const char* data, std::size_t size)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out_ += '"';
        for (std::size_t i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            if (b == '"' || b == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(b);
            } else if (b < 0x20 || b >= 0x7F) {
                out_ += "\\u00";
                out_ += kHex[b >> 4];
                out_ += kHex[b & 0xF];
            } else {
                out_ += static_cast<char>(b);
            }
        }
        out_ += '"';
    }

    std::string& out_;
    int depth_ = 0;
    bool first_ = true;
};

// ---------------------------------------------------------------- parsing

struct JsonMember;

// One parsed JSON value, with only the members for its kind filled. A number keeps its source text
// so FillNumber can check it against the field's range. Strings keep code points so FillText
// counts characters rather than UTF-8 bytes.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    std::string number;       // the number as written, checked later against the field
    std::u32string text;      // decoded code points
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in document order
};

struct JsonMember {
    std::string key;  // UTF-8
    JsonValue value;
};

// Carries the byte offset of the fault; DocumentFromJson turns it into a line and column.
struct SyntaxError {
    std::size_t pos;
    std::string what;
};

// Encodes one code point as UTF-8 in one to four bytes, here for object keys so they compare with
// the record's field names. Example: U+00E9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// RFC 8259 grammar, nothing more: no comments, no trailing commas, no NaN.
class JsonParser {
public:
    // The parser holds a view, not a copy, so the text must stay alive until ParseDocument
    // returns.
    explicit JsonParser(std::string_view text) : s_(text) {}

    JsonValue ParseDocument()
    {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a BOM left by some editors
        SkipBlanks();
        // The root may be any JSON value; its kind is checked later by Filler, and anything but
        // blanks after it is an error.
        JsonValue root = ParseValue(0);
        SkipBlanks();
        if (pos_ != s_.size()) Fail("unexpected text after the end of the document");
        return root;
    }

private:
    // The document nests four levels; the limit only guards the stack.
    static constexpr int kMaxDepth = 32;

    // Every error leaves through this throw, so parsing stops at the first fault, with pos_
    // recording where it was found.
    [[noreturn]] void Fail(std::string what) const { throw SyntaxError{pos_, std::move(what)}; }

    bool AtEnd() const { return pos_ >= s_.size(); }
    // Peek yields '\0' past the end, which matches no expected character, so callers fail with
    // their own message instead of reading out of range.
    char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    void Expect(char c)
    {
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    JsonValue ParseValue(int depth)
    {
        // Depth counts containers from the root at 0; a value nested deeper than 32 levels is
        // refused before recursing further.
        if (depth > kMaxDepth) Fail("nested too deeply");
        if (AtEnd()) Fail("unexpected end of the document");
        JsonValue v;
        switch (s_[pos_]) {
        case '{': ParseObject(v, depth); break;
        case '[': ParseArray(v, depth); break;
        case '"':
            v.kind = JsonValue::Kind::String;
            v.text = ParseString();
            break;
        // Word compares the full literal, so a cut-off "tru" or "nul" fails with "expected a
        // value".
        case 't': Word("true"); v.kind = JsonValue::Kind::Bool; break;
        case 'f': Word("false"); v.kind = JsonValue::Kind::Bool; break;
        case 'n': Word("null"); break;
        default:
            if (s_[pos_] == '-' || IsDigit(s_[pos_])) {
                v.kind = JsonValue::Kind::Number;
                v.number = ParseNumber();
            } else {
                Fail("expected a value");
            }
        }
        return v;
    }

    void Word(std::string_view word)
    {
        if (s_.substr(pos_, word.size()) != word) Fail("expected a value");
        pos_ += word.size();
    }

    void ParseObject(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Object;
        ParseEntries('}', [&] {
            if (Peek() != '"') Fail("expected a key in double quotes");
            JsonMember m;
            // Keys are decoded like any text, escapes included, then re-encoded as UTF-8.
            // Duplicate keys are kept here and refused later by FillRecord.
            for (char32_t cp : ParseString()) AppendUtf8(m.key, cp);
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            m.value = ParseValue(depth + 1);
            v.members.push_back(std::move(m));
        });
    }

    void ParseArray(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Array;
        ParseEntries(']', [&] { v.items.push_back(ParseValue(depth + 1)); });
    }

    // From the opening bracket to close: no entry, or entries apart by commas,
    // each read by entry() from its first character.
    template <class Entry>
    void ParseEntries(char close, Entry entry)
    {
        // On entry pos_ is at the opening bracket. The empty case is only taken right after it, so
        // a comma followed by the closing bracket reaches entry() and fails, which rules out
        // trailing commas.
        ++pos_;
        SkipBlanks();
        if (Peek() == close) {
            ++pos_;
            return;
        }
        for (;;) {
            SkipBlanks();
            entry();
            SkipBlanks();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == close) {
                ++pos_;
                return;
            }
            Fail(std::string("expected ',' or '") + close + "'");
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Only checks the shape of a number and returns its text. A leading zero ends the integer
    // part, so in "01" the "0" is taken and the caller then fails on the following "1".
    std::string ParseNumber()
    {
        const std::size_t start = pos_;
        if (Peek() == '-') ++pos_;
        if (Peek() == '0') {
            ++pos_;
        } else if (IsDigit(Peek())) {
            while (IsDigit(Peek())) ++pos_;
        } else {
            Fail("malformed number");
        }
        if (Peek() == '.') {
            ++pos_;
            if (!IsDigit(Peek())) Fail("malformed number");
            while (IsDigit(Peek())) ++pos_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (!IsDigit(Peek())) Fail("malformed number");
            while (IsDigit(Peek())) ++pos_;
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    // Reads exactly four hex digits of either case, advancing past each one; a non-hex character
    // fails at its own position.
    unsigned Hex4()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            unsigned d;
            if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else Fail("malformed \\u escape");
            value = value * 16 + d;
            ++pos_;
        }
        return value;
    }

    char32_t Escape()
    {
        const char c = Peek();
        ++pos_;
        switch (c) {
        case '"': return U'"';
        case '\\': return U'\\';
        case '/': return U'/';
        case 'b': return U'\b';
        case 'f': return U'\f';
        case 'n': return U'\n';
        case 'r': return U'\r';
        case 't': return U'\t';
        case 'u': break;
        // The position is stepped back so the reported column points at the unknown escape letter.
        default: --pos_; Fail("unknown escape sequence");
        }
        const unsigned first = Hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) Fail("unpaired surrogate in \\u escape");
        if (first < 0xD800 || first > 0xDBFF) return static_cast<char32_t>(first);
        if (s_.substr(pos_, 2) != "\\u") Fail("unpaired surrogate in \\u escape");
        pos_ += 2;
        const unsigned second = Hex4();
        if (second < 0xDC00 || second > 0xDFFF) Fail("unpaired surrogate in \\u escape");
        return static_cast<char32_t>(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
    }

    // One UTF-8 sequence; overlong forms, surrogates and stray bytes are refused.
    char32_t Utf8()
    {
        const auto b0 = static_cast<unsigned char>(s_[pos_]);
        int extra;
        char32_t cp;
        char32_t min;
        // Lead bytes C0, C1 and F5..FF, and continuation bytes 80..BF on their own, fall to the
        // last branch and fail. The min check catches the remaining overlong forms: E0 80 80
        // decodes to 0, below 0x800.
        if (b0 >= 0xC2 && b0 <= 0xDF) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
        else if (b0 >= 0xE0 && b0 <= 0xEF) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
        else if (b0 >= 0xF0 && b0 <= 0xF4) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
        else Fail("invalid UTF-8");
        ++pos_;
        for (int i = 0; i < extra; ++i) {
            const auto b = static_cast<unsigned char>(Peek());
            // Past the end Peek gives '\0', whose top bits are not 10, so a truncated sequence
            // fails too.
            if (AtEnd() || (b & 0xC0) != 0x80) Fail("invalid UTF-8");
            // Example: C3 A9 starts with cp = 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (b & 0x3F);
            ++pos_;
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("invalid UTF-8");
        return cp;
    }

    // Starts at the opening quote and stops after the closing one. Bytes below 0x80 are taken as
    // they are, and higher bytes are decoded as UTF-8 sequences.
    std::u32string ParseString()
    {
        ++pos_;  // opening quote
        std::u32string out;
        for (;;) {
            if (AtEnd()) Fail("unterminated text");
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c == '\\') {
                ++pos_;
                out += Escape();
            } else if (c < 0x20) {
                Fail("control character inside a text (write it as \\u00XX)");
            } else if (c < 0x80) {
                out += static_cast<char32_t>(c);
                ++pos_;
            } else {
                out += Utf8();
            }
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

std::string LineColumn(std::string_view text, std::size_t pos)
{
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(pos - lineStart + 1);
}

// ---------------------------------------------------------------- filling

const char* KindName(const JsonValue& v)
{
    switch (v.kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Bool: return "true/false";
    case JsonValue::Kind::Number: return "a number";
    case JsonValue::Kind::String: return "a text";
    case JsonValue::Kind::Array: return "an array";
    case JsonValue::Kind::Object: return "an object";
    }
    return "?";
}

// Hex name of a code point with at least four digits; the top two nibbles print only once a
// nonzero digit has appeared. Example: 0xE9 gives "U+00E9" and 0x1F600 gives "U+1F600".
std::string CodePointName(char32_t cp)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned d = (cp >> shift) & 0xF;
        if (d != 0 || !digits.empty() || shift < 16) digits += kHex[d];
    }
    return "U+" + digits;
}

// Gathers a record's field names through VisitFields, ignoring the values, so FillRecord can check
// the JSON keys against them.
struct NameCollector {
    std::vector<std::string_view> names;
    template <class T>
    void operator()(const char* name, const T&) { names.emplace_back(name); }
};

// Copies a parsed tree into a record. problem holds the first error only, and each Fill returns at
// once when it is set, so the report names the first failure found and later fields are left
// alone.
class Filler {
public:
    std::optional<JsonParseResult> problem;

    template <class T>
    void Fill(const JsonValue& v, T& field, const std::string& path)
    {
        if (problem) return;
        if constexpr (FieldRecord<T>) {
            FillRecord(v, field, path);
        } else if constexpr (IsStdArray<T>::value) {
            // The JSON array must match the std::array length exactly. Each element's path gets
            // its index appended, as in "Channels[3]".
            if (v.kind != JsonValue::Kind::Array)
                return Fail(path, "expected an array of " + std::to_string(field.size()) + " entries, got " +
                                      KindName(v));
            if (v.items.size() != field.size())
                return Fail(path, "expected an array of " + std::to_string(field.size()) + " entries, got " +
                                      std::to_string(v.items.size()));
            for (std::size_t i = 0; i < field.size() && !problem; ++i)
                Fill(v.items[i], field[i], path + "[" + std::to_string(i) + "]");
        } else if constexpr (kIsFixedText<T>) {
            FillText(v, field, path);
        } else {
            FillNumber(v, field, path);
        }
    }

private:
    void Fail(const std::string& path, std::string error)
    {
        // An empty path means the root itself, reported as "(document)".
        problem = JsonParseResult{false, path.empty() ? "(document)" : path, std::move(error)};
    }

    static std::string Join(const std::string& path, std::string_view name)
    {
        return path.empty() ? std::string(name) : path + "." + std::string(name);
    }

    // Visits the record's fields in storage order and finds each one's JSON member by name, so
    // keys may come in any order; a field with no member is reported missing.
    struct MemberFiller {
        Filler& filler;
        const JsonValue& object;
        const std::string& path;
        template <class T>
        void operator()(const char* name, T& field)
        {
            if (filler.problem) return;
            for (const auto& m : object.members) {
                if (m.key == name) return filler.Fill(m.value, field, Join(path, name));
            }
            filler.Fail(Join(path, name), "field is missing");
        }
    };

    template <class Rec>
    void FillRecord(const JsonValue& v, Rec& rec, const std::string& path)
    {
        // Before any field is filled, every member is checked in document order; a key the record
        // lacks, or one seen earlier, stops the fill.
        if (v.kind != JsonValue::Kind::Object) return Fail(path, std::string("expected an object, got ") + KindName(v));
        NameCollector known;
        Rec::VisitFields(rec, known);
        std::vector<std::string_view> seen;
        for (const auto& m : v.members) {
            bool isKnown = false;
            for (auto name : known.names) isKnown = isKnown || name == m.key;
            if (!isKnown) return Fail(Join(path, m.key), "unknown field");
            for (auto name : seen) {
                if (name == m.key) return Fail(Join(path, m.key), "field given twice");
            }
            seen.emplace_back(m.key);
        }
        MemberFiller members{*this, v, path};
        Rec::VisitFields(rec, members);
    }

    template <std::size_t N>
    void FillText(const JsonValue& v, FixedText<N>& text, const std::string& path)
    {
        const std::string expected = "expected a text of " + std::to_string(N) + " characters, got ";
        if (v.kind != JsonValue::Kind::String) return Fail(path, expected + KindName(v));
        // The length counts code points, so a text of width 8 needs exactly 8 characters, padding
        // included; a shorter one fails with its length.
        if (v.text.size() != N) return Fail(path, expected + std::to_string(v.text.size()));
        for (std::size_t i = 0; i < N; ++i) {
            // Each code point becomes one byte, the inverse of JsonWriter::Text, so anything above
            // U+00FF has no byte to store.
            if (v.text[i] > 0xFF)
                return Fail(path, "character " + std::to_string(i + 1) + " is " + CodePointName(v.text[i]) +
                                      "; only U+0000..U+00FF fit in one byte");
            text.Data()[i] = static_cast<char>(static_cast<unsigned char>(v.text[i]));
        }
    }

    template <class T>
    void FillNumber(const JsonValue& v, T& field, const std::string& path)
    {
        // The range comes from the field's own type, so the same check serves each numeric type.
        constexpr long lo = std::numeric_limits<T>::min();
        constexpr long hi = std::numeric_limits<T>::max();
        const std::string expected =
            "expected a whole number in " + std::to_string(lo) + ".." + std::to_string(hi) + ", got ";
        if (v.kind != JsonValue::Kind::Number) return Fail(path, expected + KindName(v));
        double value = 0;
        const char* first = v.number.data();
        const char* last = first + v.number.size();
        // The number text is read as a double, and any in-range form whose value is whole is
        // accepted. "1e2" and "2.0" give 100 and 2, while "3.5" fails because trunc gives 3.
        const auto r = std::from_chars(first, last, value);
        if (r.ec != std::errc() || r.ptr != last || std::trunc(value) != value || value < static_cast<double>(lo) ||
            value > static_cast<double>(hi))
            return Fail(path, expected + v.number);
        field = static_cast<T>(value);
    }
};

}  // namespace

std::string DocumentToJson(const RadioDataRec& doc)
{
    std::string out;
    out.reserve(160000);
    JsonWriter writer(out);
    // The root record is written without a NextItem, so the text starts with "{" rather than a
    // newline.
    writer.Value(doc);
    out += '\n';
    return out;
}

JsonParseResult DocumentFromJson(std::string_view json, RadioDataRec& out)
{
    JsonValue root;
    try {
        root = JsonParser(json).ParseDocument();
    } catch (const SyntaxError& e) {
        return JsonParseResult{false, "(document)", LineColumn(json, e.pos) + ": " + e.what};
    }
    // Filling a fresh record leaves out untouched when any field fails.
    RadioDataRec fresh;
    Filler filler;
    filler.Fill(root, fresh, "");
    if (filler.problem) return *filler.problem;
    out = fresh;
    return JsonParseResult{true, {}, {}};
}

}  // namespace kv
