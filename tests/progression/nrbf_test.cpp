/*
 * Builds small binary streams with the writer and checks what the reader makes of them, and in a
 * few tests the written bytes themselves. Valid streams must give the right objects, references
 * and null runs; damaged ones must be refused with a reason. The file also replaces the global
 * operator new to count allocated bytes, which lets one test hold the reader's memory use against
 * the size of its input.
 */
#include "progression/nrbf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

using namespace hexheal;

using namespace nrbf;

// Counts the bytes the reader asks for, to hold its memory against the size of the file. The
// replacement pair below is matched; GCC cannot see that through malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Atomic because the replaced operator new serves the whole program, so other threads may allocate
// while a test runs. The count grows with each allocation and is not lowered on delete, so it
// measures the total requested rather than the peak.
std::atomic<std::size_t> gAllocated{0};
}  // namespace
// A request for zero bytes is raised to one, because malloc(0) may return null and that would be
// taken here for running out of memory.
void* operator new(std::size_t n) {
    gAllocated += n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must be replaced too: compilers may call it for objects of known size, and the
// memory has to go back through free in either case.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The library id 2 must be declared in the stream before this class is written, or the reader
// refuses it. Values have to follow in the order of these members.
ClassInfo pointClass() {
    ClassInfo c;
    c.name = "Point";
    c.libraryId = 2;
    c.members = {{"x", MemberType::primitiveOf(PrimitiveType::Int32)},
                 {"label", MemberType::string()},
                 {"next", MemberType::classOf("Point", 2)}};
    return c;
}

// Root 1 is a Point whose `next` refers to object 3, written after it, whose label is a
// reference to the string 4 that the root wrote inline.
std::string twoPoints() {
    Writer w;
    w.header(1);
    w.library(2, "Lib");
    w.classWithMembersAndTypes(1, pointClass());
    w.int32(7);
    w.objectString(4, "hi");
    w.memberReference(3);
    // Refers to the layout of object 1 instead of repeating it, so the three values below must
    // follow that layout's member order.
    w.classWithId(3, 1);
    w.int32(-1);
    w.memberReference(4);
    w.nulls(1);
    w.messageEnd();
    return w.take();
}

// Returns the reader's message so that callers can look for a fragment of it; a stream that is
// accepted fails the test here.
std::string expectError(const std::string& bytes) {
    std::string error;
    EXPECT_FALSE(read(bytes, &error).has_value());
    return error;
}

}  // namespace

TEST(NrbfReader, ReadsForwardReferencesAndSharedStrings) {
    Document doc = read(twoPoints());
    ASSERT_EQ(doc.rootId, 1);
    EXPECT_EQ(doc.libraries.at(2), "Lib");
    const ClassObject* root = doc.findClass(1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->values[0].asInt32(), 7);
    // The string was written inline as the member's value, yet it is kept as an object of its own
    // and the member holds a reference to it, just as in the second point.
    ASSERT_TRUE(root->values[1].isReference());
    EXPECT_EQ(doc.findString(root->values[1].objectId)->value, "hi");
    const ClassObject* next = doc.findClass(root->values[2].objectId);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->info, root->info);  // the ClassWithId shares the layout
    EXPECT_EQ(next->values[0].asInt32(), -1);
    EXPECT_EQ(next->values[1].objectId, root->values[1].objectId);
    EXPECT_TRUE(next->values[2].isNull());
}

// The pieces add up to the declared length: 1 + 1 + 2 + 1 + 255 + 340 = 600. Only filled slots are
// stored, each with its index, so the inline string sits at 1 and the reference at 4, after the
// nulls at 2 and 3.
TEST(NrbfReader, ArraysKeepNullRunsOfEveryForm) {
    Writer w;
    w.header(1);
    w.library(2, "Lib");
    w.singleArray(1, 600, MemberType::classOf("Point", 2));
    w.nulls(1);
    w.objectString(5, "a");  // an inline object as a slot
    w.nulls(2);
    w.memberReference(5);
    w.nulls(255);
    w.nulls(340);
    w.messageEnd();
    Document doc = read(w.bytes());
    const ArrayObject* a = doc.findArray(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length, 600);
    ASSERT_EQ(a->slots.size(), 2u);
    EXPECT_EQ(a->slots[0].first, 1);
    EXPECT_EQ(a->slots[1].first, 4);
    EXPECT_EQ(a->slots[1].second.objectId, 5);
}

TEST(NrbfReader, PrimitiveArraysCostTheirOwnSizeInMemory) {
    for (PrimitiveType p : {PrimitiveType::Boolean, PrimitiveType::Int32, PrimitiveType::Double}) {
        SCOPED_TRACE(static_cast<int>(p));
        const std::int32_t n = 1 << 18;
        const std::size_t size = primitiveSize(p);
        Writer w;
        w.header(1);
        w.singleArray(1, n, MemberType::primitiveOf(p));
        // Alternating 0 and 1 is valid for booleans as well. For Double these are raw bits, not
        // the number 1.0, which is why the check below compares `bits`.
        for (std::int32_t i = 0; i < n; ++i) w.primitive(Value::ofPrimitive(p, static_cast<std::uint64_t>(i) % 2));
        w.messageEnd();
        const std::string bytes = w.take();
        // The counter is cleared right before the read and copied right after it, so building the
        // input and making failure messages stay out of the measurement. For Int32 the array takes
        // 1 MiB, so the reader may request a little over 2 MiB in total.
        gAllocated = 0;
        Document doc = read(bytes);
        std::size_t used = gAllocated;
        EXPECT_LT(used, bytes.size() * 2) << "bytes allocated reading " << bytes.size() << " bytes";
        const ArrayObject* a = doc.findArray(1);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isPrimitive());
        EXPECT_EQ(a->primitiveBytes.size(), static_cast<std::size_t>(n) * size);
        for (std::int32_t i : {0, 1, n - 2, n - 1}) {
            Value v = a->primitiveAt(i);
            EXPECT_TRUE(v.isPrimitive(p));
            EXPECT_EQ(v.bits, static_cast<std::uint64_t>(i) % 2) << i;
        }
    }
}

TEST(NrbfReader, ABooleanArrayHoldsOnlyZerosAndOnes) {
    Writer w;
    w.header(1);
    w.singleArray(1, 3, MemberType::primitiveOf(PrimitiveType::Boolean));
    w.boolean(true);
    // A Byte takes the same single byte in the stream as a boolean, so this puts a 2 where the
    // reader expects 0 or 1 without shifting what follows.
    w.primitive(Value::ofPrimitive(PrimitiveType::Byte, 2));
    w.boolean(false);
    w.messageEnd();
    EXPECT_NE(expectError(w.bytes()).find("boolean value 0x02"), std::string::npos);
}

// The counts sit on the borders between the three forms: one null takes 1 byte, 2 to 255 take 2
// bytes, and 256 needs 5, with the count as a little-endian int32.
TEST(NrbfWriter, NullRunsUseTheShortestRecord) {
    struct Case {
        std::int32_t count;
        std::string bytes;
    };
    for (const Case& c : {Case{1, "\x0A"}, Case{2, std::string("\x0D\x02", 2)}, Case{255, std::string("\x0D\xFF", 2)},
                          Case{256, std::string("\x0E\x00\x01\x00\x00", 5)}}) {
        Writer w;
        w.nulls(c.count);
        EXPECT_EQ(w.bytes(), c.bytes) << c.count;
    }
}

TEST(NrbfWriter, LongStringsGetAMultiByteLength) {
    Writer w;
    w.objectString(3, std::string(200, 'x'));
    ASSERT_EQ(w.bytes().size(), 1u + 4 + 2 + 200);
    // The length is stored seven bits at a time, lowest first, with the high bit meaning that more
    // follows: 200 leaves 72 (0x48), which becomes 0xC8 with that bit, and then 200 >> 7 = 1.
    EXPECT_EQ(static_cast<unsigned char>(w.bytes()[5]), 0xC8);
    EXPECT_EQ(static_cast<unsigned char>(w.bytes()[6]), 0x01);
}

TEST(NrbfReader, EveryTruncationFailsCleanly) {
    const std::string full = twoPoints();
    // Stops one short of the full size because the complete stream is valid; each shorter prefix,
    // the empty one included, must give a message.
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::string error = expectError(full.substr(0, n));
        EXPECT_FALSE(error.empty()) << n;
    }
}

TEST(NrbfReader, RandomBytesNeverCrash) {
    // The fixed seed repeats the same damage on each run, so a reported case number can be
    // reproduced.
    std::mt19937 rng(42);
    const std::string base = twoPoints();
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string b = base;
        // The bytes may land in string text or happen to equal the old ones, so some streams stay
        // readable; that is why the loop accepts both outcomes.
        for (int k = 0; k < 3; ++k) b[rng() % b.size()] = static_cast<char>(rng());
        // Besides never crashing, leaking or reading out of bounds (the sanitizers watch that): a stream is
        // either read, or refused with a reason, never refused silently.
        std::string error;
        auto doc = read(b, &error);
        if (doc) {
            EXPECT_TRUE(error.empty()) << error;
        } else {
            EXPECT_FALSE(error.empty()) << "refused without a reason, case " << i;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0) << "no damage was ever noticed";
}

TEST(NrbfReader, RejectsMalformedStreams) {
    // Supplies the header with root id 1 and library 2, so a row needs to write just the part that
    // is wrong. The end record is left to the body, since several rows must fail before reaching
    // it.
    auto withRoot = [](auto&& body) {
        Writer w;
        w.header(1);
        w.library(2, "Lib");
        body(w);
        return w.take();
    };
    // A `next` of 0 means a null member here, not a reference to an object 0.
    auto point = [](Writer& w, std::int32_t id, std::int32_t next) {
        w.classWithMembersAndTypes(id, pointClass());
        w.int32(0);
        w.nulls(1);
        if (next)
            w.memberReference(next);
        else
            w.nulls(1);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::string trailing = twoPoints() + "x";
    std::string badBool = withRoot([](Writer& w) {
        ClassInfo c{"B", {{"b", MemberType::primitiveOf(PrimitiveType::Boolean)}}, false, 2};
        w.classWithMembersAndTypes(1, c);
        w.primitive(Value::ofPrimitive(PrimitiveType::Boolean, 5));
        w.messageEnd();
    });
    // Written with no members, so the four bytes after the class name are a count of zero that can
    // be overwritten. The search finds the name by its length byte 1 followed by X, and adding 2
    // steps past both.
    std::string hugeMembers = withRoot([](Writer& w) {
        w.classWithMembersAndTypes(1, ClassInfo{"X", {}, false, 2});
        w.messageEnd();
    });
    // Patch the member count (after type byte, id and the name "X") to 0x7FFFFFFF.
    std::size_t countAt = hugeMembers.find("\x01X") + 2;
    hugeMembers.replace(countAt, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    // The stream declares over two billion elements and holds none, so the length has to be
    // checked against the file before memory is set aside.
    std::string hugeArray = withRoot([](Writer& w) {
        w.singleArray(1, 0x7FFFFFFF, MemberType::primitiveOf(PrimitiveType::Int64));
        w.messageEnd();
    });
    std::string hugeString = withRoot([](Writer& w) {
        w.objectString(1, "abc");
        w.messageEnd();
    });
    // The byte before the text is its length. 0x7F has no high bit, so it remains a one-byte
    // length and claims 127 bytes where three and the end record follow.
    hugeString[hugeString.find("abc") - 1] = '\x7F';
    std::string badUtf8 = withRoot([](Writer& w) {
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte.
        w.objectString(1, "\xC3\x28");
        w.messageEnd();
    });

    std::string nesting = withRoot([](Writer& w) {
        ClassInfo c{"N", {{"n", MemberType::classOf("N", 2)}}, false, 2};
        w.classWithMembersAndTypes(1, c);
        // Each object is written inline as the single member of the one before, so the reader goes
        // 200 levels down before the closing null.
        for (int i = 0; i < 200; ++i) w.classWithId(10 + i, 1);
        w.nulls(1);
        w.messageEnd();
    });

    // Each row pairs a stream with a fragment of the message it must cause, which makes sure it is
    // refused for the intended reason and not for some other damage. Rows such as "unknown record"
    // write an int32 for its first byte: 0x63 is read as record type 99.
    const Case cases[] = {
        {"empty", "", "empty file"},
        {"not a header", std::string("\x05\x01\x00", 3), "not a serialization stream"},
        {"trailing bytes", trailing, "follow the end"},
        {"unknown record", withRoot([](Writer& w) { w.int32(0x63); }), "record type 99"},
        {"class without types", withRoot([](Writer& w) { w.int32(3); }), "without member types"},
        {"missing root", withRoot([](Writer& w) {
             w.objectString(5, "s");
             w.messageEnd();
         }),
         "root object 1 is missing"},
        {"duplicate id", withRoot([](Writer& w) {
             w.objectString(1, "a");
             w.objectString(1, "b");
             w.messageEnd();
         }),
         "used twice"},
        {"library id reused", withRoot([](Writer& w) {
             // Library ids and object ids share one set of numbers, so a string may not take the 2
             // that withRoot gave to the library.
             w.objectString(2, "a");
             w.messageEnd();
         }),
         "used twice"},
        {"dangling reference", withRoot([&](Writer& w) {
             point(w, 1, 9);
             w.messageEnd();
         }),
         "does not contain"},
        {"cycle", withRoot([&](Writer& w) {
             // Object 1 points forward to 3 and 3 points back to 1. Both references can be
             // resolved, so just the cycle check can refuse this stream.
             point(w, 1, 3);
             w.classWithId(3, 1);
             w.int32(0);
             w.nulls(1);
             w.memberReference(1);
             w.messageEnd();
         }),
         "cyclic"},
        {"self reference", withRoot([&](Writer& w) {
             point(w, 1, 1);
             w.messageEnd();
         }),
         "cyclic"},
        {"layout not yet seen", withRoot([](Writer& w) { w.classWithId(1, 7); }), "has not appeared"},
        {"undeclared library",
         [] {
             Writer w;
             w.header(1);
             ClassInfo c = pointClass();
             c.libraryId = 9;
             w.classWithMembersAndTypes(1, c);
             w.int32(0);
             w.nulls(1);
             w.nulls(1);
             w.messageEnd();
             return w.take();
         }(),
         "is not declared"},
        {"null run outside array", withRoot([](Writer& w) {
             w.classWithMembersAndTypes(1, pointClass());
             w.int32(0);
             // A run of two nulls would fill more than the one member being read, so runs belong
             // to arrays; a single null is fine as a member value.
             w.nulls(2);
         }),
         "outside an array"},
        {"null run overruns array", withRoot([](Writer& w) {
             w.singleArray(1, 3, MemberType::string());
             w.nulls(4);
             w.messageEnd();
         }),
         "overruns"},
        {"negative array length", withRoot([](Writer& w) {
             w.singleArray(1, -1, MemberType::string());
             w.messageEnd();
         }),
         "negative array length"},
        {"huge primitive array", hugeArray, "longer than the file"},
        {"huge member count", hugeMembers, "exceeds"},
        {"huge string", hugeString, "truncated"},
        {"bad boolean", badBool, "neither 0 nor 1"},
        {"invalid utf-8", badUtf8, "UTF-8"},
        {"deep nesting", nesting, "nested too deeply"},
        {"reference at top level", withRoot([](Writer& w) { w.memberReference(1); }), "top level"},
    };
    for (const Case& c : cases) {
        std::string error = expectError(c.bytes);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}
