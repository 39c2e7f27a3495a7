#pragma once
// The growable list of per-puzzle records, in creation order. Records are shared: callers keep a
// record and change it in place. The list keeps the capacity and modification counter it has in
// the levels file and grows them as the platform's list does (0, 4, 8, 16, ...; +1 per add), so a
// file written after a load looks like one the other implementation would write.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "progression/level_save_info.h"

namespace hexheal {

class LevelSaveInfoList {
public:
    using Record = std::shared_ptr<LevelSaveInfoCls>;

    LevelSaveInfoList() = default;
    // As read from a file: capacity at least the record count.
    LevelSaveInfoList(std::vector<Record> records, std::int32_t capacity, std::int32_t version)
        : records_(std::move(records)), capacity_(capacity), version_(version) {
        if (capacity_ < size()) capacity_ = size();
    }

    void Add(Record r) {
        if (size() == capacity_) capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
        records_.push_back(std::move(r));
        ++version_;
    }

    std::int32_t size() const { return static_cast<std::int32_t>(records_.size()); }
    bool empty() const { return records_.empty(); }
    const Record& operator[](std::size_t i) const { return records_[i]; }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }
    const std::vector<Record>& records() const { return records_; }

    std::int32_t capacity() const { return capacity_; }
    std::int32_t version() const { return version_; }

private:
    std::vector<Record> records_;
    std::int32_t capacity_ = 0;
    std::int32_t version_ = 0;
};

}  // namespace hexheal
