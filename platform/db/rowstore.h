// The values of a data set's stored rows, row-major, in blocks of a fixed number of rows: a row's
// values lie together, growing never moves a value already stored, and only the rows there are touch
// memory (a block's room is reserved, not filled). A data set of any size is read in one pass with no
// copying and no memory touched twice.
#pragma once

#include "value.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace db {

class RowStore {
public:
    static constexpr uint32_t kRowsPerBlock = 1024;

    RowStore() = default;
    explicit RowStore(size_t fields) : fields_(fields) {}

    size_t Fields() const { return fields_; }
    uint32_t Rows() const { return rows_; }

    // Room for one more row at the end: the caller adds exactly Fields() values to the returned
    // block (emplace_back), before the next call.
    std::vector<Value> &NewRow() {
        if (rows_ % kRowsPerBlock == 0) {
            blocks_.emplace_back();
            blocks_.back().reserve(size_t(kRowsPerBlock) * fields_);
        }
        ++rows_;
        return blocks_.back();
    }
    // One more row of null values at the end.
    void AppendNullRow() {
        std::vector<Value> &block = NewRow();
        block.resize(block.size() + fields_);
    }

    // The row's Fields() values, one after the other.
    Value *Row(uint32_t row) {
        assert(row < rows_);
        return blocks_[row / kRowsPerBlock].data() + size_t(row % kRowsPerBlock) * fields_;
    }
    const Value *Row(uint32_t row) const { return const_cast<RowStore *>(this)->Row(row); }
    Value &At(uint32_t row, int field) { return Row(row)[field]; }
    const Value &At(uint32_t row, int field) const { return Row(row)[field]; }

private:
    size_t fields_ = 0;
    uint32_t rows_ = 0;
    std::vector<std::vector<Value>> blocks_;
};

} // namespace db
