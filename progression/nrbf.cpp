/*
 * Turns a stream of .NET binary records into a Document and writes such records back. Parser reads
 * the header, then top-level records until the end marker; a member value or array slot that holds
 * an inline object leads back into readObject, one level deeper. Checks that need the whole
 * stream, such as references to objects that come later, are queued while reading and settled at
 * the end. The two read functions differ in how a failure reaches the caller: as an exception, or
 * as an empty optional with a text. Writer appends to one buffer in the same little-endian layout
 * that Parser expects.
 */
#include "progression/nrbf.h"

#include <cstring>
#include <new>
#include <set>

namespace hexheal {

namespace nrbf {

namespace {

// Inline objects (a class written as a member value of another) nest; beyond this depth the
// stream is rejected instead of growing the stack.
constexpr int kMaxNesting = 64;

// The high half comes first, so 0x2A gives "2A".
std::string hex8(std::uint8_t v) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[v >> 4], digits[v & 15]};
}

// Decodes each sequence to its code point, so that overlong forms, surrogates and values above
// 0x10FFFF are refused along with broken byte patterns. n counts the continuation bytes: for E2 82
// AC it is 2, and cp grows from 0x2 to 0x82 to 0x20AC.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + n, so that index must lie inside the string
        // before the loop reads it.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A code point that fits a shorter form is overlong: C0 80 decodes to 0 with n = 1 and is
        // refused, because 0 takes a single byte.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Serves for one run: pos_ only moves forward, and run() moves the finished document out. Every
// read goes through need() or an explicit comparison with left() before it touches data_.
class Parser {
public:
    explicit Parser(std::string_view bytes) : data_(bytes) {}

    Document run() {
        readHeader();
        for (;;) {
            // Taken before the type byte is consumed, so that an error points to the start of the
            // record.
            std::size_t at = pos_;
            auto type = static_cast<RecordType>(u8());
            if (type == RecordType::MessageEnd) break;
            switch (type) {
                case RecordType::BinaryLibrary:
                    readLibrary();
                    break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                    readObject(type, at, 0);
                    break;
                default:
                    // Nulls, references and boxed primitives belong to a member or slot, so they
                    // are refused here. Class records without member types and the three
                    // ArraySingle forms end here too, as readObject has no case for them.
                    fail(at, "record type " + std::to_string(static_cast<int>(type)) + " " + describe(type) +
                                 " cannot stand at the top level");
            }
        }
        if (pos_ != data_.size())
            fail(pos_, std::to_string(data_.size() - pos_) + " bytes follow the end of the stream");
        // All ids are known only now, which is why a reference may point forward to an object read
        // after it.
        finish();
        return std::move(doc_);
    }

private:
    // Being noreturn, it lets a branch of a function that returns a value end in fail() without a
    // return.
    [[noreturn]] void fail(std::size_t at, const std::string& what) {
        throw FormatError(what + " (at byte " + std::to_string(at) + ")");
    }

    // Compares n with what is left instead of adding it to pos_, so a huge n cannot overflow the
    // sum. The subtraction holds because pos_ never passes the end of the data.
    void need(std::size_t n) {
        if (data_.size() - pos_ < n)
            fail(pos_,
                 "truncated: " + std::to_string(n) + " bytes needed, " + std::to_string(data_.size() - pos_) + " left");
    }
    std::size_t left() const { return data_.size() - pos_; }

    std::uint8_t u8() {
        need(1);
        return static_cast<std::uint8_t>(data_[pos_++]);
    }
    // Builds the value low byte first whatever the byte order of the machine: 2C 01 00 00 gives
    // 0x12C, which is 300. n may be at most 8, or the shift would leave the 64 bits.
    std::uint64_t raw(std::size_t n) {
        need(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(data_[pos_ + i])} << (8 * i);
        pos_ += n;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw(4))); }

    // Only the sign is checked here. A caller that allocates by the result has to compare it with
    // left() first, as readClassInfo and readArray do.
    std::int32_t count(const char* what) {
        std::size_t at = pos_;
        std::int32_t n = i32();
        if (n < 0) fail(at, std::string("negative ") + what + " " + std::to_string(n));
        return n;
    }

    // Only 0 is refused; negative ids pass.
    std::int32_t objectId(const char* what) {
        std::size_t at = pos_;
        std::int32_t id = i32();
        if (id == 0) fail(at, std::string(what) + " id 0 is not allowed");
        return id;
    }

    // The length comes in groups of seven bits, lowest group first, and a set top bit says that
    // another byte follows: AC 02 gives 0x2C + (2 << 7) = 300.
    std::string lengthPrefixed() {
        std::size_t at = pos_;
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = u8();
            // The fifth byte is shifted by 28, so only its three lowest bits may be set; that
            // keeps the length below 2^31.
            if (i == 4 && (b & 0xF8) != 0) fail(at, "string length prefix is too large");
            len |= std::uint32_t{static_cast<std::uint8_t>(b & 0x7F)} << (7 * i);
            if ((b & 0x80) == 0) break;
            if (i == 4) fail(at, "string length prefix is longer than 5 bytes");
        }
        // Checked before the copy, so a false length fails here and does not lead to a large
        // allocation.
        need(len);
        std::string s(data_.substr(pos_, len));
        pos_ += len;
        if (!validUtf8(s)) fail(at, "string is not valid UTF-8");
        return s;
    }

    // Used for error texts. The type may be cast from any byte, so a value outside the enum leaves
    // the switch and ends at "(unknown)".
    static std::string describe(RecordType t) {
        switch (t) {
            case RecordType::SerializedStreamHeader:
                return "(stream header)";
            case RecordType::ClassWithId:
                return "(ClassWithId)";
            case RecordType::SystemClassWithMembers:
                return "(class without member types)";
            case RecordType::ClassWithMembers:
                return "(class without member types)";
            case RecordType::SystemClassWithMembersAndTypes:
                return "(SystemClassWithMembersAndTypes)";
            case RecordType::ClassWithMembersAndTypes:
                return "(ClassWithMembersAndTypes)";
            case RecordType::BinaryObjectString:
                return "(BinaryObjectString)";
            case RecordType::BinaryArray:
                return "(BinaryArray)";
            case RecordType::MemberPrimitiveTyped:
                return "(MemberPrimitiveTyped)";
            case RecordType::MemberReference:
                return "(MemberReference)";
            case RecordType::ObjectNull:
                return "(ObjectNull)";
            case RecordType::MessageEnd:
                return "(MessageEnd)";
            case RecordType::BinaryLibrary:
                return "(BinaryLibrary)";
            case RecordType::ObjectNullMultiple256:
                return "(ObjectNullMultiple256)";
            case RecordType::ObjectNullMultiple:
                return "(ObjectNullMultiple)";
            case RecordType::ArraySinglePrimitive:
                return "(ArraySinglePrimitive)";
            case RecordType::ArraySingleObject:
                return "(ArraySingleObject)";
            case RecordType::ArraySingleString:
                return "(ArraySingleString)";
        }
        return "(unknown)";
    }

    void readHeader() {
        std::size_t at = pos_;
        if (data_.empty()) fail(0, "empty file");
        if (u8() != 0) fail(at, "not a serialization stream: first byte is not the header record");
        doc_.rootId = i32();
        // Read to step over its four bytes; its value is not checked.
        std::int32_t headerId = i32();
        std::int32_t major = i32();
        std::int32_t minor = i32();
        (void)headerId;
        if (major != 1 || minor != 0)
            fail(at, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        if (doc_.rootId == 0) fail(at, "root id 0");
    }

    void readLibrary() {
        std::size_t at = pos_;
        std::int32_t id = objectId("library");
        std::string name = lengthPrefixed();
        if (!doc_.libraries.emplace(id, std::move(name)).second)
            fail(at, "library id " + std::to_string(id) + " appears twice");
        // Libraries and objects share one set of ids, so an object that reuses a library's id is
        // refused as well.
        usedIds(at, id);
    }

    // Called before the contents of an object are read, so a nested object cannot take the id of
    // the one around it, and the later emplace under that id always finds the place free.
    void usedIds(std::size_t at, std::int32_t id) {
        if (!ids_.insert(id).second) fail(at, "id " + std::to_string(id) + " is used twice");
    }

    // Only the fixed-size primitives; Char, Decimal, Null and String never occur in a save file.
    PrimitiveType primitiveType() {
        std::size_t at = pos_;
        auto p = static_cast<PrimitiveType>(u8());
        // Size 0 stands both for types without a fixed size and for bytes that name no type, so
        // one test refuses both. Later code can count on a size of 1 to 8.
        if (primitiveSize(p) == 0) fail(at, "unsupported primitive type " + std::to_string(static_cast<int>(p)));
        return p;
    }

    // Reads the part of a type that follows its kind byte. Strings, objects and arrays of them
    // have no such part, so nothing is consumed for them.
    void readAdditionalInfo(MemberType& t) {
        std::size_t at = pos_;
        switch (t.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = primitiveType();
                break;
            case BinaryType::SystemClass:
                t.className = lengthPrefixed();
                break;
            case BinaryType::Class:
                t.className = lengthPrefixed();
                t.libraryId = objectId("library");
                // The library record may still be to come, so the id is noted with its position
                // and looked up in finish().
                libraryUses_.emplace_back(at, t.libraryId);
                break;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                break;
        }
    }

    BinaryType binaryType() {
        std::size_t at = pos_;
        std::uint8_t b = u8();
        // 7 is the highest BinaryType, so the cast below gives a listed kind and the switch in
        // readAdditionalInfo covers it.
        if (b > 7) fail(at, "unknown member type kind " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    std::shared_ptr<const ClassInfo> readClassInfo(bool system) {
        auto info = std::make_shared<ClassInfo>();
        info->system = system;
        info->name = lengthPrefixed();
        std::size_t at = pos_;
        std::int32_t n = count("member count");
        // Each member costs at least a name length byte and a type byte.
        if (static_cast<std::size_t>(n) > left() / 2)
            fail(at, "member count " + std::to_string(n) + " exceeds what the file can hold");
        info->members.resize(static_cast<std::size_t>(n));
        // The stream holds all names, then all kinds, then all extra parts, not one group per
        // member. The three loops must stay separate and in this order.
        for (auto& m : info->members) m.name = lengthPrefixed();
        for (auto& m : info->members) m.type.binaryType = binaryType();
        for (auto& m : info->members) readAdditionalInfo(m.type);
        if (!system) {
            std::size_t libAt = pos_;
            info->libraryId = objectId("library");
            libraryUses_.emplace_back(libAt, info->libraryId);
        }
        return info;
    }

    // Reads one object record whose type byte has already been consumed; returns its id.
    std::int32_t readObject(RecordType type, std::size_t at, int depth) {
        // Top-level records start at depth 0 and each inline object adds one, so depth 64 still
        // passes and 65 fails.
        if (depth > kMaxNesting) fail(at, "objects nested too deeply");
        switch (type) {
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: {
                std::int32_t id = objectId("object");
                usedIds(at, id);
                auto info = readClassInfo(type == RecordType::SystemClassWithMembersAndTypes);
                // Stored before the values are read, so an object nested inside this one can
                // already use its layout through ClassWithId.
                metadata_[id] = info;
                return readClassValues(id, std::move(info), depth);
            }
            case RecordType::ClassWithId: {
                std::int32_t id = objectId("object");
                usedIds(at, id);
                std::size_t metaAt = pos_;
                std::int32_t meta = i32();
                auto it = metadata_.find(meta);
                if (it == metadata_.end())
                    fail(metaAt, "object " + std::to_string(id) + " uses the class layout of object " +
                                     std::to_string(meta) + ", which has not appeared before it");
                // Objects of one class share a single ClassInfo. The new id is not entered in
                // metadata_, so a later ClassWithId has to name the object that carried the full
                // layout, not this one.
                return readClassValues(id, it->second, depth);
            }
            case RecordType::BinaryObjectString: {
                std::int32_t id = objectId("object");
                usedIds(at, id);
                doc_.objects.emplace(id, StringObject{lengthPrefixed()});
                return id;
            }
            case RecordType::BinaryArray:
                return readArray(at, depth);
            default:
                fail(at, "record type " + std::to_string(static_cast<int>(type)) + " " + describe(type) +
                             " is not an object");
        }
    }

    // Values carry no names; the order of the members alone ties them together. The object is
    // stored after the ones nested in it, though its id was reserved earlier.
    std::int32_t readClassValues(std::int32_t id, std::shared_ptr<const ClassInfo> info, int depth) {
        ClassObject obj;
        obj.info = info;
        obj.values.reserve(info->members.size());
        for (const auto& m : info->members) {
            // Needed only to satisfy the signature: with inArray false a run of nulls is refused,
            // so each member takes exactly one value.
            std::int32_t run = 0;
            obj.values.push_back(readValue(m.type, depth, false, run));
        }
        doc_.objects.emplace(id, std::move(obj));
        return id;
    }

    Value readPrimitive(PrimitiveType p) {
        std::size_t at = pos_;
        std::size_t n = primitiveSize(p);
        std::uint64_t bits = raw(n);
        if (p == PrimitiveType::Boolean && bits > 1)
            fail(at, "boolean value 0x" + hex8(static_cast<std::uint8_t>(bits)) + " is neither 0 nor 1");
        return Value::ofPrimitive(p, bits);
    }

    // A member value or array slot of declared type t. In an array a null run may come back: the
    // value is null and `run` holds how many slots it covers.
    Value readValue(const MemberType& t, int depth, bool inArray, std::int32_t& run) {
        run = 1;
        // A declared primitive has no record byte in front of it, so it must be handled before the
        // loop reads one.
        if (t.binaryType == BinaryType::Primitive) return readPrimitive(t.primitive);
        for (;;) {
            std::size_t at = pos_;
            auto type = static_cast<RecordType>(u8());
            switch (type) {
                case RecordType::BinaryLibrary:
                    // A library record may stand in front of the value that needs it. It fills no
                    // slot, so the loop goes on to read the value itself.
                    readLibrary();
                    continue;
                case RecordType::ObjectNull:
                    return Value::null();
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple:
                    if (!inArray) fail(at, "a run of nulls outside an array");
                    // The short form keeps the run in one byte, up to 255; the long form uses
                    // four.
                    run =
                        type == RecordType::ObjectNullMultiple256 ? static_cast<std::int32_t>(u8()) : count("null run");
                    // Refusing 0 means that each pass of the loop in readArray moves on by at
                    // least one slot.
                    if (run == 0) fail(at, "empty run of nulls");
                    return Value::null();
                case RecordType::MemberReference: {
                    std::int32_t target = objectId("referenced object");
                    // The target may not have been read yet, so it is checked in finish().
                    references_.emplace_back(at, target);
                    return Value::reference(target);
                }
                case RecordType::MemberPrimitiveTyped: {
                    // A boxed value brings its own primitive type byte, so it may stand only where
                    // the declared type leaves the type open.
                    if (t.binaryType != BinaryType::Object && t.binaryType != BinaryType::ObjectArray)
                        fail(at, "a boxed primitive where the declared type does not allow one");
                    return readPrimitive(primitiveType());
                }
                case RecordType::ClassWithId:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray: {
                    // The inline object is stored under its own id and the value keeps just a
                    // reference, so users of the Document need not tell inline objects from
                    // referenced ones.
                    std::int32_t id = readObject(type, at, depth + 1);
                    return Value::reference(id);
                }
                default:
                    fail(at, "unexpected record type " + std::to_string(static_cast<int>(type)) + " " + describe(type) +
                                 " as a value");
            }
        }
    }

    std::int32_t readArray(std::size_t at, int depth) {
        std::int32_t id = objectId("object");
        usedIds(at, id);
        std::uint8_t kind = u8();
        if (kind != 0) fail(at, "array kind " + std::to_string(kind) + " is not supported (only single)");
        std::int32_t rank = i32();
        if (rank != 1) fail(at, "array rank " + std::to_string(rank) + " is not supported");
        ArrayObject arr;
        arr.length = count("array length");
        arr.elementType.binaryType = binaryType();
        readAdditionalInfo(arr.elementType);
        if (arr.elementType.binaryType == BinaryType::Primitive) {
            std::size_t size = primitiveSize(arr.elementType.primitive);
            // Multiplied in 64 bits: a length near 2^31 times 8 would wrap in 32 bits and could
            // slip under the limit.
            if (static_cast<std::uint64_t>(arr.length) * size > left())
                fail(at, "array of " + std::to_string(arr.length) + " elements is longer than the file");
            std::size_t total = static_cast<std::size_t>(arr.length) * size;
            // The elements are copied as raw bytes and bypass readPrimitive, so its boolean check
            // is repeated here.
            if (arr.elementType.primitive == PrimitiveType::Boolean)
                for (std::size_t i = 0; i < total; ++i)
                    if (static_cast<std::uint8_t>(data_[pos_ + i]) > 1)
                        fail(pos_ + i, "boolean value 0x" + hex8(static_cast<std::uint8_t>(data_[pos_ + i])) +
                                           " is neither 0 nor 1");
            arr.primitiveBytes.assign(data_.substr(pos_, total));
            pos_ += total;
        } else {
            std::int32_t slot = 0;
            // A run of nulls is taken in one step: an array of 1000 slots with one object and a
            // run of 999 ends after two passes and stores one entry.
            while (slot < arr.length) {
                std::size_t valueAt = pos_;
                std::int32_t run = 1;
                Value v = readValue(arr.elementType, depth, true, run);
                // Compared with the slots that remain, because slot + run could overflow for a run
                // near 2^31.
                if (run > arr.length - slot)
                    fail(valueAt, "a run of " + std::to_string(run) + " nulls overruns the array of " +
                                      std::to_string(arr.length) + " at slot " + std::to_string(slot));
                if (!v.isNull()) arr.slots.emplace_back(slot, v);
                slot += run;
            }
        }
        doc_.objects.emplace(id, std::move(arr));
        return id;
    }

    void finish() {
        for (const auto& [at, lib] : libraryUses_)
            if (!doc_.libraries.count(lib)) fail(at, "library " + std::to_string(lib) + " is not declared");
        for (const auto& [at, target] : references_)
            if (!doc_.objects.count(target))
                fail(at, "reference to object " + std::to_string(target) + ", which the file does not contain");
        if (!doc_.objects.count(doc_.rootId)) fail(0, "the root object " + std::to_string(doc_.rootId) + " is missing");
        // Has to come last: the walk looks objects up with at(), which relies on the root and
        // every reference having been found above.
        checkAcyclic();
    }

    // Depth-first walk from the root without recursion: a reference back to an object on the
    // current path is a cycle, which no save file has.
    void checkAcyclic() {
        enum class Mark : std::uint8_t { New, OnPath, Done };
        // New is the zero value, so looking up an id for the first time marks it New.
        std::map<std::int32_t, Mark> marks;
        struct Frame {
            std::int32_t id;
            std::vector<std::int32_t> children;
            std::size_t next = 0;
        };
        // Strings and arrays of primitives give no children, so they end a path.
        auto childrenOf = [&](std::int32_t id) {
            std::vector<std::int32_t> out;
            const Object& o = doc_.objects.at(id);
            if (auto* c = std::get_if<ClassObject>(&o)) {
                for (const auto& v : c->values)
                    if (v.isReference()) out.push_back(v.objectId);
            } else if (auto* a = std::get_if<ArrayObject>(&o)) {
                for (const auto& [slot, v] : a->slots)
                    if (v.isReference()) out.push_back(v.objectId);
            }
            return out;
        };
        std::vector<Frame> stack;
        stack.push_back({doc_.rootId, childrenOf(doc_.rootId)});
        marks[doc_.rootId] = Mark::OnPath;
        while (!stack.empty()) {
            // This reference points into the stack's storage, so it must not be used after a push
            // or pop. That is why the mark is set before the pop and the child id is copied out
            // before the push.
            Frame& f = stack.back();
            if (f.next == f.children.size()) {
                marks[f.id] = Mark::Done;
                stack.pop_back();
                continue;
            }
            std::int32_t child = f.children[f.next++];
            Mark& m = marks[child];
            // On a path 1, 2, 3 a reference from 3 to 2 finds 2 still OnPath, which is a cycle.
            if (m == Mark::OnPath) fail(0, "cyclic reference: object " + std::to_string(child) + " contains itself");
            // A child marked Done was reached by another path and has been walked in full. Sharing
            // an object is allowed, and skipping it here keeps each object to one visit.
            if (m == Mark::New) {
                m = Mark::OnPath;
                stack.push_back({child, childrenOf(child)});
            }
        }
    }

    // A view of the caller's bytes, which must stay alive while the parser runs. Strings and
    // primitive arrays are copied out of it, so the Document does not depend on it.
    std::string_view data_;
    std::size_t pos_ = 0;
    Document doc_;
    std::set<std::int32_t> ids_;
    // Layouts by the id of the object whose record carried them in full.
    std::map<std::int32_t, std::shared_ptr<const ClassInfo>> metadata_;
    // Each entry pairs a byte offset, kept for the error text, with the id to look up;
    // libraryUses_ has the same form.
    std::vector<std::pair<std::size_t, std::int32_t>> references_;
    std::vector<std::pair<std::size_t, std::int32_t>> libraryUses_;
};

}  // namespace

// The 0 of the default case is also the parser's sign for an unsupported type, so giving a type a
// size here makes the reader accept it.
std::size_t primitiveSize(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

// Keeps the bit pattern and not the numeric value: 1.0f is stored as 0x3F800000, while a plain
// cast would store 1.
Value Value::single(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return ofPrimitive(PrimitiveType::Single, u);
}

// Takes the low 32 bits, where single() and the parser put the pattern.
float Value::asSingle() const {
    auto u = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Elements lie back to back, so Int32 element 3 starts at byte 12. Use it on primitive arrays
// only, because the others leave primitiveBytes empty.
Value ArrayObject::primitiveAt(std::int32_t i) const {
    std::size_t size = primitiveSize(elementType.primitive);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < size; ++k)
        bits |= std::uint64_t{static_cast<std::uint8_t>(primitiveBytes[static_cast<std::size_t>(i) * size + k])}
                << (8 * k);
    return Value::ofPrimitive(elementType.primitive, bits);
}

// The pointer leads into the map, so it lasts as long as the Document keeps that entry.
const Object* Document::find(std::int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}
// Gives nullptr both for an unknown id and for an object of another kind, so one check by the
// caller covers both; findString and findArray do the same.
const ClassObject* Document::findClass(std::int32_t id) const {
    const Object* o = find(id);
    return o ? std::get_if<ClassObject>(o) : nullptr;
}
const StringObject* Document::findString(std::int32_t id) const {
    const Object* o = find(id);
    return o ? std::get_if<StringObject>(o) : nullptr;
}
const ArrayObject* Document::findArray(std::int32_t id) const {
    const Object* o = find(id);
    return o ? std::get_if<ArrayObject>(o) : nullptr;
}

Document read(std::string_view bytes) { return Parser(bytes).run(); }

std::optional<Document> read(std::string_view bytes, std::string* error) {
    // The handlers run from special to general: FormatError and bad_alloc both derive from
    // std::exception and would not be reached after it. error may be null, in which case the text
    // is dropped.
    try {
        return read(bytes);
    } catch (const FormatError& e) {
        if (error) *error = e.what();
    } catch (const std::bad_alloc&) {
        if (error) *error = "the stream asks for more memory than there is";
    } catch (const std::exception& e) {
        if (error) *error = std::string("the stream cannot be read: ") + e.what();
    }
    return std::nullopt;
}

// ---- Writer ----

void Writer::i32(std::int32_t v) {
    // The shifts work on the unsigned value, so negative numbers keep their two's complement
    // bytes: -1 goes out as FF FF FF FF.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(u >> (8 * i)));
}

// The counterpart of the parser's function of the same name: 300 is written as AC 02. The loop
// tests at its end so that an empty string still gets its length byte of 0.
void Writer::lengthPrefixed(std::string_view s) {
    auto len = static_cast<std::uint32_t>(s.size());
    do {
        std::uint8_t b = len & 0x7F;
        len >>= 7;
        if (len) b |= 0x80;
        u8(b);
    } while (len);
    out_.append(s);
}

void Writer::header(std::int32_t rootId, std::int32_t headerId) {
    u8(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    i32(rootId);
    i32(headerId);
    // The major and minor version, 1 and 0, which readHeader insists on.
    i32(1);
    i32(0);
}

void Writer::library(std::int32_t libraryId, std::string_view name) {
    u8(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
    i32(libraryId);
    lengthPrefixed(name);
}

void Writer::memberType(const MemberType& t) { u8(static_cast<std::uint8_t>(t.binaryType)); }

// The kinds in the default case add no bytes; this must agree with readAdditionalInfo, or the
// reader would lose its place.
void Writer::memberTypeInfo(const MemberType& t) {
    switch (t.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            u8(static_cast<std::uint8_t>(t.primitive));
            break;
        case BinaryType::SystemClass:
            lengthPrefixed(t.className);
            break;
        case BinaryType::Class:
            lengthPrefixed(t.className);
            i32(t.libraryId);
            break;
        default:
            break;
    }
}

void Writer::classWithMembersAndTypes(std::int32_t objectId, const ClassInfo& info) {
    u8(static_cast<std::uint8_t>(info.system ? RecordType::SystemClassWithMembersAndTypes
                                             : RecordType::ClassWithMembersAndTypes));
    i32(objectId);
    lengthPrefixed(info.name);
    i32(static_cast<std::int32_t>(info.members.size()));
    // Three passes, because readClassInfo expects all names, then all kinds, then all extra parts.
    // The caller then writes one value per member in the same order.
    for (const auto& m : info.members) lengthPrefixed(m.name);
    for (const auto& m : info.members) memberType(m.type);
    for (const auto& m : info.members) memberTypeInfo(m.type);
    if (!info.system) i32(info.libraryId);
}

// metadataId must name an object already written with its full layout: the parser looks it up at
// once and does not wait for the end of the stream.
void Writer::classWithId(std::int32_t objectId, std::int32_t metadataId) {
    u8(static_cast<std::uint8_t>(RecordType::ClassWithId));
    i32(objectId);
    i32(metadataId);
}

// Writes the low byte first, so an Int32 of 300 becomes 2C 01 00 00. No type goes with it, so v
// must have the type declared for the member; a type of size 0 writes nothing.
void Writer::primitive(const Value& v) {
    std::size_t n = primitiveSize(v.primitive);
    for (std::size_t i = 0; i < n; ++i) u8(static_cast<std::uint8_t>(v.bits >> (8 * i)));
}

void Writer::objectString(std::int32_t objectId, std::string_view utf8) {
    u8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
    i32(objectId);
    lengthPrefixed(utf8);
}

// Unlike a class layout, the target may be written later in the stream.
void Writer::memberReference(std::int32_t objectId) {
    u8(static_cast<std::uint8_t>(RecordType::MemberReference));
    i32(objectId);
}

// Picks the shortest record: 1 null takes one byte, 2 to 255 take two, and 256 or more take five.
// A count of 0 writes nothing, since the parser refuses empty runs. It also refuses a run outside
// an array, so a null member value needs count 1.
void Writer::nulls(std::int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        u8(static_cast<std::uint8_t>(RecordType::ObjectNull));
    } else if (count <= 255) {
        u8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
        u8(static_cast<std::uint8_t>(count));
    } else {
        u8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
        i32(count);
    }
}

// Writes only the head. The caller must follow it with values for exactly length slots, counting
// those covered by runs of nulls, or with the raw elements of a primitive array.
void Writer::singleArray(std::int32_t objectId, std::int32_t length, const MemberType& elementType) {
    u8(static_cast<std::uint8_t>(RecordType::BinaryArray));
    i32(objectId);
    u8(0);   // single
    i32(1);  // rank
    i32(length);
    memberType(elementType);
    memberTypeInfo(elementType);
}

// Without this record the parser runs on to the end of the bytes and reports the stream as
// truncated.
void Writer::messageEnd() { u8(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

}  // namespace nrbf

}  // namespace hexheal
