#pragma once
// Small save files made to hurt the reader, shared by the format, loader and tool tests.

#include <cstdint>
#include <string>

#include "progression/nrbf.h"
#include "progression/save_format.h"

namespace hexheal {

namespace hostile {

// A levels list whose `_size` is the largest int32 over an array of the same length made of one
// run of nulls: 333 bytes that claim two billion records.
inline std::string hugeListOverNullRun() {
    using namespace nrbf;
    Writer w;
    w.header(1);
    w.library(2, save_format::kLibraryName);
    ClassInfo list;
    list.name = "System.Collections.Generic.List`1[[LevelSaveInfoCls, " + std::string(save_format::kLibraryName) + "]]";
    list.system = true;
    list.members = {{"_items", MemberType::classOf("LevelSaveInfoCls[]", 2)},
                    {"_size", MemberType::primitiveOf(PrimitiveType::Int32)},
                    {"_version", MemberType::primitiveOf(PrimitiveType::Int32)}};
    w.classWithMembersAndTypes(1, list);
    w.memberReference(3);
    w.int32(INT32_MAX);
    w.int32(0);
    w.singleArray(3, INT32_MAX, MemberType::classOf("LevelSaveInfoCls", 2));
    w.nulls(INT32_MAX);
    w.messageEnd();
    return w.take();
}

}  // namespace hostile

}  // namespace hexheal
