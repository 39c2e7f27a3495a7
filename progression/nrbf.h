#pragma once
// Reader and writer for the .NET binary object-graph format ([MS-NRBF]) as far as the save files
// need it: class records with full member type information, strings, single-dimension arrays,
// references and null runs. Knows nothing about the game's records; save_format.h maps them.
//
// The reader is strict: every length, count and id is checked against the bytes present, nothing
// is allocated from an unchecked count, and anything unexpected (truncation, unknown records,
// duplicate or missing ids, cycles) fails with a FormatError that says what and where.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace hexheal {

namespace nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The declared type of a class member or of an array's elements.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray only
    std::string className;                           // SystemClass and Class only
    std::int32_t libraryId = 0;                      // Class only

    static MemberType primitiveOf(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
    static MemberType string() { return {BinaryType::String, PrimitiveType::Int32, {}, 0}; }
    static MemberType classOf(std::string name, std::int32_t library) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(name), library};
    }
    friend bool operator==(const MemberType&, const MemberType&) = default;
};

struct Member {
    std::string name;
    MemberType type;
    friend bool operator==(const Member&, const Member&) = default;
};

// Class metadata as carried by a ...WithMembersAndTypes record.
struct ClassInfo {
    std::string name;
    std::vector<Member> members;
    bool system = false;         // SystemClassWithMembersAndTypes: no library id
    std::int32_t libraryId = 0;  // ClassWithMembersAndTypes only
};

// One member value or array slot.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;
    std::uint64_t bits = 0;     // the primitive's little-endian bytes, zero-extended
    std::int32_t objectId = 0;  // Reference only

    static Value null() { return {}; }
    static Value reference(std::int32_t id) { return {Kind::Reference, PrimitiveType::Null, 0, id}; }
    static Value ofPrimitive(PrimitiveType p, std::uint64_t raw) { return {Kind::Primitive, p, raw, 0}; }
    static Value boolean(bool b) { return ofPrimitive(PrimitiveType::Boolean, b ? 1 : 0); }
    static Value int32(std::int32_t v) { return ofPrimitive(PrimitiveType::Int32, static_cast<std::uint32_t>(v)); }
    static Value single(float f);
    static Value dateTime(std::uint64_t raw) { return ofPrimitive(PrimitiveType::DateTime, raw); }

    bool isNull() const { return kind == Kind::Null; }
    bool isReference() const { return kind == Kind::Reference; }
    bool isPrimitive(PrimitiveType p) const { return kind == Kind::Primitive && primitive == p; }
    bool asBool() const { return bits != 0; }
    std::int32_t asInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
    float asSingle() const;
    std::uint64_t asDateTime() const { return bits; }
};

struct ClassObject {
    std::shared_ptr<const ClassInfo> info;
    std::vector<Value> values;  // one per member, in the order of info->members
};

struct StringObject {
    std::string value;  // valid UTF-8
};

// A single-dimension, zero-based array. Only the non-null slots are stored, in slot order, so a
// huge declared length with a null run costs nothing. An array of primitives keeps its elements as
// the file's raw bytes (one byte per boolean, not one Value), so it costs what it weighs.
struct ArrayObject {
    MemberType elementType;
    std::int32_t length = 0;
    std::vector<std::pair<std::int32_t, Value>> slots;  // arrays of objects, strings and classes
    std::string primitiveBytes;                         // arrays of primitives: length x element size

    bool isPrimitive() const { return elementType.binaryType == BinaryType::Primitive; }
    // Element i (0 <= i < length) of a primitive array.
    Value primitiveAt(std::int32_t i) const;
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

// A parsed stream: every object by id, the libraries by id and the root's id. Every reference in
// it points to an object that exists and the graph from the root has no cycle.
struct Document {
    std::int32_t rootId = 0;
    std::map<std::int32_t, std::string> libraries;
    std::map<std::int32_t, Object> objects;

    const Object* find(std::int32_t id) const;
    const ClassObject* findClass(std::int32_t id) const;
    const StringObject* findString(std::int32_t id) const;
    const ArrayObject* findArray(std::int32_t id) const;
};

// Throws FormatError.
Document read(std::string_view bytes);
// Returns nothing and sets *error on a malformed stream.
std::optional<Document> read(std::string_view bytes, std::string* error);

// Writes records one after the other; the caller decides the order and the ids.
class Writer {
public:
    void header(std::int32_t rootId, std::int32_t headerId = -1);
    void library(std::int32_t libraryId, std::string_view name);
    // ClassWithMembersAndTypes, or SystemClassWithMembersAndTypes when info.system is set.
    void classWithMembersAndTypes(std::int32_t objectId, const ClassInfo& info);
    void classWithId(std::int32_t objectId, std::int32_t metadataId);
    // A primitive member value: its raw bytes, no record.
    void primitive(const Value& v);
    void boolean(bool b) { primitive(Value::boolean(b)); }
    void int32(std::int32_t v) { primitive(Value::int32(v)); }
    void single(float f) { primitive(Value::single(f)); }
    void dateTime(std::uint64_t raw) { primitive(Value::dateTime(raw)); }
    void objectString(std::int32_t objectId, std::string_view utf8);
    void memberReference(std::int32_t objectId);
    // One record for a run of `count` nulls: ObjectNull, ObjectNullMultiple256 or ObjectNullMultiple.
    void nulls(std::int32_t count);
    // BinaryArray of kind Single, rank 1.
    void singleArray(std::int32_t objectId, std::int32_t length, const MemberType& elementType);
    void messageEnd();

    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void i32(std::int32_t v);
    void lengthPrefixed(std::string_view s);
    void memberType(const MemberType& t);
    void memberTypeInfo(const MemberType& t);

    std::string out_;
};

// Size in bytes of a primitive's raw value, or 0 for the ones that have no fixed size.
std::size_t primitiveSize(PrimitiveType p);

}  // namespace nrbf

}  // namespace hexheal
