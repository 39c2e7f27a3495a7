/*
 * Converts the two save records to and from .NET binary object graphs, with one table of name and
 * member pointer per field driving both directions. Encoding writes a class description from the
 * table and then the values in the same order, because the values carry no names of their own.
 * Decoding checks the root object, matches the stream's members to the table by name and type, and
 * copies values through the resulting index. The list of levels adds a layer of object ids, so
 * that shared records and repeated texts are written once. Checks inside the decoders throw, and a
 * single wrapper turns that into an empty result with an error text.
 */
#include "progression/save_format.h"

#include <map>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "progression/nrbf.h"

namespace hexheal {

namespace save_format {

namespace {

using nrbf::FormatError;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Value;

constexpr std::string_view kAchievmentClass = "AchievmentSaveCls";
constexpr std::string_view kLevelClass = "LevelSaveInfoCls";
// Stops after the comma so that loading does not depend on the assembly name and version that
// follow it in the file; only the element class is compared.
constexpr std::string_view kListClassPrefix = "System.Collections.Generic.List`1[[LevelSaveInfoCls,";
// The encoders declare the library under this id and the class descriptions refer to it. The
// decoders also build their expected member types with it, so changing it affects reading as well
// as writing.
constexpr std::int32_t kLibraryId = 2;

// Has to begin with kListClassPrefix, or decodeLevelSaves would refuse the lists that
// encodeLevelSaves writes.
std::string listClassName() {
    return "System.Collections.Generic.List`1[[LevelSaveInfoCls, " + std::string(kLibraryName) + "]]";
}

}  // namespace

using A = AchievmentSaveCls;
std::span<const Field<A>> achievmentFields() {
    // Static because the returned span only points at the array; a local one would be gone when
    // the caller walks it.
    static const Field<A> fields[] = {
        {"VeryFirstTimeLevelSelect", &A::VeryFirstTimeLevelSelect},
        {"VeryFirstTimeAchievmentPanel", &A::VeryFirstTimeAchievmentPanel},
        {"VeryFirstTimeGamePlayed", &A::VeryFirstTimeGamePlayed},
        {"VeryFirstTimeHiddenBlockFound", &A::VeryFirstTimeHiddenBlockFound},
        {"MusicVolume", &A::MusicVolume},
        {"SFXVolume", &A::SFXVolume},
        {"LastStoryActivatedPageNumber", &A::LastStoryActivatedPageNumber},
        {"ShowenRateWindow1", &A::ShowenRateWindow1},
        {"ShowenRateWindow2", &A::ShowenRateWindow2},
        {"RemainingHints", &A::RemainingHints},
        {"ShowAds", &A::ShowAds},
        {"OpenedWorldsNames", &A::OpenedWorldsNames},
        {"AchievmentTotalCount", &A::AchievmentTotalCount},
        {"CompletedAchievmentsAcount", &A::CompletedAchievmentsAcount},
        {"SecretLevelSet1Opened", &A::SecretLevelSet1Opened},
        {"SecretLevelSet2Opened", &A::SecretLevelSet2Opened},
        {"SecretLevelSet3Opened", &A::SecretLevelSet3Opened},
        {"FirstPerfectLevel", &A::FirstPerfectLevel},
        {"Win1LevelAtFirstTry", &A::Win1LevelAtFirstTry},
        {"Died10TimeInOneLevel", &A::Died10TimeInOneLevel},
        {"OneWorldAllPerfect", &A::OneWorldAllPerfect},
        {"Win50PerfectLevel", &A::Win50PerfectLevel},
        {"Win10LevelsWith1ExtraDrop", &A::Win10LevelsWith1ExtraDrop},
        {"Win20LevelsInOneDay", &A::Win20LevelsInOneDay},
        {"Clean20000BlocksInWinningGames", &A::Clean20000BlocksInWinningGames},
        {"Clean40000BlocksInWinningGames", &A::Clean40000BlocksInWinningGames},
        {"CleanedBlocksCountInwinningGames", &A::CleanedBlocksCountInwinningGames},
        {"SeventhyLevelsPerfect", &A::SeventhyLevelsPerfect},
        {"HiddenBlock15Found", &A::HiddenBlock15Found},
        {"PerfectS2Puzzles", &A::PerfectS2Puzzles},
    };
    return fields;
}

using L = LevelSaveInfoCls;
std::span<const Field<L>> levelFields() {
    static const Field<L> fields[] = {
        {"LevelNumber", &L::LevelNumber},
        {"GreenCount", &L::GreenCount},
        {"LoseCount", &L::LoseCount},
        {"IsEnable", &L::IsEnable},
        {"MostDropsRemainingWhenWinning", &L::MostDropsRemainingWhenWinning},
        {"LastWinDate", &L::LastWinDate},
        {"WorldName", &L::WorldName},
        {"HintEnabled", &L::HintEnabled},
        {"HiddenBlockFound", &L::HiddenBlockFound},
    };
    return fields;
}

namespace {

// The member kind a field has in the files, from the type of its member.
template <class R>
MemberType memberType(const Field<R>& f) {
    // Only the type of the member pointer matters here, so no record is needed: declval names one
    // without creating it.
    return std::visit(
        [](auto member) {
            using T = std::remove_cvref_t<decltype(std::declval<R&>().*member)>;
            // The chain is resolved at compile time for each alternative of Field's variant. The
            // final static_assert depends on T, so it fires only if an alternative is added
            // without a branch here. writeValues and readValues have parallel chains that need the
            // same new branch.
            if constexpr (std::is_same_v<T, bool>)
                return MemberType::primitiveOf(PrimitiveType::Boolean);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return MemberType::primitiveOf(PrimitiveType::Int32);
            else if constexpr (std::is_same_v<T, float>)
                return MemberType::primitiveOf(PrimitiveType::Single);
            else if constexpr (std::is_same_v<T, DateTime>)
                return MemberType::primitiveOf(PrimitiveType::DateTime);
            else if constexpr (std::is_same_v<T, std::optional<std::string>>)
                return MemberType::string();
            else
                static_assert(sizeof(T) == 0, "a save field of a type the files do not have");
        },
        f.member);
}

template <class R>
nrbf::ClassInfo classInfo(std::string_view name, std::span<const Field<R>> fields) {
    nrbf::ClassInfo info;
    info.name = std::string(name);
    info.libraryId = kLibraryId;
    // Members go in table order, the same order in which writeValues emits the values. The two
    // must agree, since a reader assigns values to members by position.
    for (const auto& f : fields) info.members.push_back({f.name, memberType(f)});
    return info;
}

// Writes a record's values. Strings: fresh id the first time a text is written, a reference
// after that.
template <class R>
void writeValues(nrbf::Writer& w, const R& r, std::span<const Field<R>> fields,
                 std::map<std::string, std::int32_t>& strings, std::int32_t& nextId) {
    // The string map and the next id belong to the caller, so texts are shared across all records
    // of one file. If two levels have the same WorldName and the first is written with id 6, the
    // second becomes a reference to 6.
    forEachField(r, fields, [&](const Field<R>&, const auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
            w.boolean(value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            w.int32(value);
        } else if constexpr (std::is_same_v<T, float>) {
            w.single(value);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            // The raw form is written and readValues takes it back with fromRaw, so both ends must
            // keep using the same representation.
            w.dateTime(value.raw());
        } else {
            // An absent string takes one null and uses up no id. A present but empty one is a text
            // like any other and gets an id.
            if (!value) {
                w.nulls(1);
            } else if (auto it = strings.find(*value); it != strings.end()) {
                w.memberReference(it->second);
            } else {
                // The map must receive the id before the increment on the next line, so that later
                // references name the object written here.
                strings.emplace(*value, nextId);
                w.objectString(nextId++, *value);
            }
        }
    });
}

// Throws, so it may be called only under guarded. Being noreturn, it also lets callers use a
// pointer right after the check that rejected null.
[[noreturn]] void fail(const std::string& what) { throw FormatError(what); }

std::string typeText(const MemberType& t) {
    switch (t.binaryType) {
        case nrbf::BinaryType::Primitive:
            return "primitive " + std::to_string(static_cast<int>(t.primitive));
        case nrbf::BinaryType::String:
            return "string";
        case nrbf::BinaryType::Class:
            return "class " + t.className;
        case nrbf::BinaryType::SystemClass:
            return "system class " + t.className;
        default:
            return "kind " + std::to_string(static_cast<int>(t.binaryType));
    }
}

// Index of each expected member in the object's values; members are matched by name and must be
// exactly the expected set with the expected types.
std::vector<std::size_t> matchMembers(const nrbf::ClassObject& obj,
                                      const std::vector<std::pair<std::string, MemberType>>& expected) {
    const auto& members = obj.info->members;
    // Equal counts plus finding every expected name, all of which differ, rule out extra and
    // repeated members. With three expected and three present, a name that occurs twice leaves
    // another one missing, and the lookup below fails.
    if (members.size() != expected.size())
        fail("class " + obj.info->name + " has " + std::to_string(members.size()) + " members, expected " +
             std::to_string(expected.size()));
    std::vector<std::size_t> index;
    for (const auto& [name, type] : expected) {
        // The member count is one past the last valid index and stands for "not found".
        std::size_t found = members.size();
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].name == name) found = i;
        if (found == members.size()) fail("class " + obj.info->name + " has no member " + name);
        if (!(members[found].type == type))
            fail("member " + name + " of class " + obj.info->name + " is " + typeText(members[found].type) +
                 ", expected " + typeText(type));
        // Results follow the expected order, not the file's. If the file has _size, _items,
        // _version and the caller expects _items, _size, _version, the index is 1, 0, 2.
        index.push_back(found);
    }
    return index;
}

template <class R>
const std::vector<std::pair<std::string, MemberType>>& expectedMembers(std::span<const Field<R>> fields) {
    // Built once per record type R, from the table passed on the first call; later calls ignore
    // their argument. Every call for one R must therefore pass that type's full table.
    static const std::vector<std::pair<std::string, MemberType>> expected = [&] {
        std::vector<std::pair<std::string, MemberType>> out;
        for (const auto& f : fields) out.emplace_back(f.name, memberType(f));
        return out;
    }();
    return expected;
}

// `index` comes from matchMembers for the object's class layout.
template <class R>
void readValues(const nrbf::Document& doc, const nrbf::ClassObject& obj, R& r, std::span<const Field<R>> fields,
                const std::vector<std::size_t>& index) {
    // Counts fields in table order. expectedMembers was built from the same table, so index[k] is
    // the position in the file of the field being visited.
    std::size_t k = 0;
    forEachField(r, fields, [&](const Field<R>& f, auto& value) {
        const Value& v = obj.values[index[k++]];
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
            value = v.asBool();
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            value = v.asInt32();
        } else if constexpr (std::is_same_v<T, float>) {
            value = v.asSingle();
        } else if constexpr (std::is_same_v<T, DateTime>) {
            value = DateTime::fromRaw(v.asDateTime());
            // A number from the file can lie beyond the range of valid dates. It is refused here
            // so that no decoded record carries one.
            if (value.ticks() > DateTime::kMaxTicks)
                fail(std::string("member ") + f.name + " holds a date after the year 9999");
        } else {
            if (v.isNull()) {
                // Strings are read through their object id, which is how one stored text serves
                // many records. A value that is no reference, or whose id is not a string, ends in
                // the failure below.
                value = std::nullopt;
            } else if (auto* s = v.isReference() ? doc.findString(v.objectId) : nullptr) {
                value = s->value;
            } else {
                fail(std::string("member ") + f.name + " does not hold a string");
            }
        }
    });
}

// Runs a decoder and turns every failure into an error text. Besides FormatError this catches
// std::bad_alloc and the rest: whatever a file does to the reader, it is a file we cannot load,
// never an exception that escapes into the game or a tool.
template <class F>
auto guarded(F&& decode, std::string* error) -> decltype(decode()) {
    // The handlers run from specific to general: bad_alloc is itself a std::exception and would
    // lose its own message if the last handler came first. The error text is set only on failure,
    // and the pointer may be null.
    try {
        return decode();
    } catch (const FormatError& e) {
        if (error) *error = e.what();
    } catch (const std::bad_alloc&) {
        if (error) *error = "the file asks for more memory than there is";
    } catch (const std::exception& e) {
        if (error) *error = std::string("the file cannot be read: ") + e.what();
    }
    return std::nullopt;
}

// Returns a reference into the document, so the document must outlive its use. With `prefix` the
// name only has to start with the given text, which the list needs because its full name includes
// the assembly.
const nrbf::ClassObject& rootClass(const nrbf::Document& doc, bool system, std::string_view name, bool prefix) {
    const nrbf::ClassObject* root = doc.findClass(doc.rootId);
    if (!root) fail("the root object is not a class instance");
    bool nameOk = prefix ? root->info->name.starts_with(name) : root->info->name == name;
    // The system flag has to agree too; it is what separates the list, a library class, from the
    // global record, a class of the game.
    if (!nameOk || root->info->system != system)
        fail("the root object is a " + root->info->name + ", expected " + std::string(name) + (prefix ? "..." : ""));
    return *root;
}

}  // namespace

std::string encodeAchievments(const AchievmentSaveCls& save) {
    nrbf::Writer w;
    w.header(1);
    w.library(kLibraryId, kLibraryName);
    w.classWithMembersAndTypes(1, classInfo(kAchievmentClass, achievmentFields()));
    std::map<std::string, std::int32_t> strings;
    // Id 1 is the record and 2 the library, so strings start at 3.
    std::int32_t nextId = 3;
    writeValues(w, save, achievmentFields(), strings, nextId);
    w.messageEnd();
    return w.take();
}

// The array comes before the records it refers to, so a first pass gives each record its id and
// the writing starts only then. For a list A, B, A the ids are A = 4 and B = 5, the array refers
// to 4, 5, 4, and the first string gets 6.
std::string encodeLevelSaves(const LevelSaveInfoList& list) {
    // Ids: 1 the list, 2 the library, 3 the array, then the records in list order, then strings.
    std::unordered_map<const LevelSaveInfoCls*, std::int32_t> recordIds;
    std::vector<const LevelSaveInfoCls*> order;
    std::int32_t nextId = 4;
    // Records are told apart by address, not by content: two equal but separate records get two
    // ids and stay separate after loading. A null or an already numbered record uses up no id.
    for (const auto& r : list)
        if (r && recordIds.emplace(r.get(), nextId).second) {
            order.push_back(r.get());
            ++nextId;
        }

    nrbf::Writer w;
    w.header(1);
    w.library(kLibraryId, kLibraryName);
    nrbf::ClassInfo listInfo;
    listInfo.name = listClassName();
    // isLevelSaves and rootClass recognise the list by this flag.
    listInfo.system = true;
    listInfo.members = {{"_items", MemberType::classOf("LevelSaveInfoCls[]", kLibraryId)},
                        {"_size", MemberType::primitiveOf(PrimitiveType::Int32)},
                        {"_version", MemberType::primitiveOf(PrimitiveType::Int32)}};
    w.classWithMembersAndTypes(1, listInfo);
    // The list's three values, in the order of listInfo.members: the array by its id, then size
    // and version.
    w.memberReference(3);
    w.int32(list.size());
    w.int32(list.version());

    // The array is as long as the list's capacity, not its size, so decoding can restore the
    // capacity from its length.
    w.singleArray(3, list.capacity(), MemberType::classOf(std::string(kLevelClass), kLibraryId));
    std::int32_t nullRun = 0;
    for (const auto& r : list) {
        if (!r) {
            ++nullRun;
            continue;
        }
        // The pending nulls must go out before the reference, or this record would land in an
        // earlier slot.
        w.nulls(nullRun);
        nullRun = 0;
        w.memberReference(recordIds.at(r.get()));
    }
    // Fills the array up to its declared length. With capacity 4 and the list A, B, A, one null
    // follows the three references.
    w.nulls(nullRun + list.capacity() - list.size());

    std::map<std::string, std::int32_t> strings;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Repeats the numbering of the first pass, where order[k] received 4 + k; the array
        // already refers to these ids.
        std::int32_t id = 4 + static_cast<std::int32_t>(k);
        // The first record carries the class description and the later ones borrow it through its
        // id, 4. An empty list writes neither records nor a description.
        if (k == 0)
            w.classWithMembersAndTypes(id, classInfo(kLevelClass, levelFields()));
        else
            w.classWithId(id, 4);
        writeValues(w, *order[k], levelFields(), strings, nextId);
    }
    w.messageEnd();
    return w.take();
}

std::optional<AchievmentSaveCls> decodeAchievments(const nrbf::Document& doc, std::string* error) {
    return guarded(
        [&]() -> std::optional<AchievmentSaveCls> {
            const auto& root = rootClass(doc, false, kAchievmentClass, false);
            AchievmentSaveCls save;
            // The argument is evaluated first, so a layout that does not match fails before any
            // field is read. The record is local, and a failure in the middle of it never reaches
            // the caller.
            readValues(doc, root, save, achievmentFields(), matchMembers(root, expectedMembers(achievmentFields())));
            return save;
        },
        error);
}

std::optional<LevelSaveInfoList> decodeLevelSaves(const nrbf::Document& doc, std::string* error) {
    return guarded(
        [&]() -> std::optional<LevelSaveInfoList> {
            const auto& root = rootClass(doc, true, kListClassPrefix, true);
            auto index = matchMembers(root, {{"_items", MemberType::classOf("LevelSaveInfoCls[]", kLibraryId)},
                                             {"_size", MemberType::primitiveOf(PrimitiveType::Int32)},
                                             {"_version", MemberType::primitiveOf(PrimitiveType::Int32)}});
            const Value& items = root.values[index[0]];
            std::int32_t size = root.values[index[1]].asInt32();
            std::int32_t version = root.values[index[2]].asInt32();
            const nrbf::ArrayObject* array = items.isReference() ? doc.findArray(items.objectId) : nullptr;
            if (!array) fail("the list's _items is not an array");
            if (!(array->elementType == MemberType::classOf(std::string(kLevelClass), kLibraryId)))
                fail("the list's array holds " + typeText(array->elementType) + ", expected class LevelSaveInfoCls");
            // Size may be smaller than the array's length, the rest being spare capacity, but
            // never larger.
            if (size < 0 || size > array->length)
                fail("the list's size " + std::to_string(size) + " does not fit its array of " +
                     std::to_string(array->length));
            // A run of nulls makes a long array free, so the size is held against the records the array
            // really has before anything is allocated for it.
            if (static_cast<std::size_t>(size) > array->slots.size())
                fail("the list's size " + std::to_string(size) + " is more than the " +
                     std::to_string(array->slots.size()) + " records its array holds");

            std::map<std::int32_t, LevelSaveInfoList::Record> byId;  // one record object per id
            // Member positions once per class layout: records after the first share the first's layout.
            std::map<const nrbf::ClassInfo*, std::vector<std::size_t>> layouts;
            std::vector<LevelSaveInfoList::Record> records;
            records.reserve(static_cast<std::size_t>(size));
            std::int32_t expectSlot = 0;
            for (const auto& [slot, v] : array->slots) {
                // The slots present must run 0, 1, 2 and so on without a gap up to the size. With
                // slots 0, 1, 3, 5 and size 4, slot 3 arrives while 2 is expected, and the load
                // fails naming slot 2.
                if (slot >= size) break;  // slots past the size are unused
                if (slot != expectSlot) fail("slot " + std::to_string(expectSlot) + " of the list is null");
                ++expectSlot;
                const nrbf::ClassObject* obj = v.isReference() ? doc.findClass(v.objectId) : nullptr;
                // The array's declared element type says nothing certain about the object behind
                // each reference, so every one is checked.
                if (!obj || obj->info->name != kLevelClass || obj->info->system)
                    fail("slot " + std::to_string(slot) + " of the list is not a LevelSaveInfoCls");
                // Creates an empty pointer the first time an id is seen. Slots with the same id
                // then push the same shared record, so the sharing that encodeLevelSaves wrote
                // survives the round trip.
                auto& rec = byId[v.objectId];
                if (!rec) {
                    // Keyed by the address of the layout, which stays valid because the document
                    // holds it for the whole decode.
                    auto layout = layouts.find(obj->info.get());
                    if (layout == layouts.end())
                        layout =
                            layouts.emplace(obj->info.get(), matchMembers(*obj, expectedMembers(levelFields()))).first;
                    rec = std::make_shared<LevelSaveInfoCls>(0, std::nullopt);
                    readValues(doc, *obj, *rec, levelFields(), layout->second);
                }
                records.push_back(rec);
            }
            // Catches a list that ends early. With slots 0, 1, 5, 6 and size 4, the loop stops at
            // 5 having counted only two records.
            if (expectSlot != size) fail("slot " + std::to_string(expectSlot) + " of the list is null");
            // Length and version go back into the list, so encoding it again writes the same array
            // length and version number.
            return LevelSaveInfoList(std::move(records), array->length, version);
        },
        error);
}

// The parsed document lives only for this call; the result keeps its own copies of the texts.
std::optional<AchievmentSaveCls> decodeAchievments(std::string_view bytes, std::string* error) {
    auto doc = nrbf::read(bytes, error);
    if (!doc) return std::nullopt;
    return decodeAchievments(*doc, error);
}

std::optional<LevelSaveInfoList> decodeLevelSaves(std::string_view bytes, std::string* error) {
    auto doc = nrbf::read(bytes, error);
    if (!doc) return std::nullopt;
    return decodeLevelSaves(*doc, error);
}

// Looks at the flag alone, so true does not mean that the list will decode; decodeLevelSaves still
// checks name and members. A root that is no class instance gives false.
bool isLevelSaves(const nrbf::Document& doc) {
    const nrbf::ClassObject* root = doc.findClass(doc.rootId);
    return root && root->info->system;
}

}  // namespace save_format

}  // namespace hexheal
