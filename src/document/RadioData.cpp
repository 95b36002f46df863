/*
 * Serialises the radio document by walking each record's VisitFields list with Walker. Walker
 * descends into nested records and std::array elements and hands every leaf field, in storage
 * order, to a ByteWriter or a ByteReader. Packing and unpacking share this one walk, so the byte
 * layout is exactly the order of the field lists.
 */
#include "document/RadioData.h"

#include "document/Bytes.h"

namespace kv {
namespace {

// Walks nested records and arrays for a byte-level visitor.
template <class Inner>
struct Walker {
    Inner& inner;
    template <class T>
    void operator()(const char* name, T& field)
    {
        using U = std::remove_const_t<T>;
        if constexpr (FieldRecord<U>) {
            // A nested record is expanded through its own field list with this same walker, so
            // records nest to any depth.
            U::VisitFields(field, *this);
        } else if constexpr (IsStdArray<U>::value) {
            // Each element is walked under the array's name, and an array of records expands every
            // element in turn.
            for (auto& element : field) (*this)(name, element);
        } else {
            inner(name, field);
        }
    }
};

template <class Rec>
std::vector<std::uint8_t> Pack(const Rec& rec)
{
    std::vector<std::uint8_t> out;
    ByteWriter writer(out);
    // The walker holds a reference to writer, so writer must outlive the walk that appends to out.
    Walker<ByteWriter> walk{writer};
    Rec::VisitFields(rec, walk);
    return out;
}

}  // namespace

std::vector<std::uint8_t> PackRecord(const RadioDataRec& rec) { return Pack(rec); }
std::vector<std::uint8_t> PackChannel(const ChInfoRec& ch) { return Pack(ch); }

void UnpackRecord(const std::uint8_t* data, std::size_t size, RadioDataRec& rec)
{
    ByteReader reader(data, size);
    Walker<ByteReader> walk{reader};
    RadioDataRec::VisitFields(rec, walk);
}

}  // namespace kv
