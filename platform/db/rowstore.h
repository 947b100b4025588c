// The values of a data set's stored rows, row-major, in blocks of a fixed number of rows: a row's
// values lie together, growing never moves a value already stored, and only the rows there are touch
// memory (a block's room is reserved, not filled). A data set of any size is read in one pass with no
// copying and no memory touched twice. A store can be recycled for the next reading of rows of the
// same width: its blocks and the room of its texts are kept and written over, so that reading the
// rows again takes no memory from the system (see Recycle).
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

    // One more row at the end: its Fields() values, to be set by the caller. A row of a new block's
    // room holds nulls; a row of a recycled store still holds what was stored there before (the
    // values are meant to be assigned over, which keeps a text's room: see Value::SetText).
    Value *AddRow() {
        const size_t block = rows_ / kRowsPerBlock;
        const size_t at = size_t(rows_ % kRowsPerBlock) * fields_;
        if (block == blocks_.size()) {
            blocks_.emplace_back();
            blocks_.back().reserve(size_t(kRowsPerBlock) * fields_);
        }
        std::vector<Value> &values = blocks_[block];
        if (values.size() == at)
            values.resize(at + fields_); // within the reserved room: nothing moves
        ++rows_;
        return values.data() + at;
    }
    // One more row of null values at the end.
    void AppendNullRow() {
        Value *row = AddRow();
        for (size_t i = 0; i < fields_; ++i)
            row[i] = Value();
    }
    // Empties the store for rows of `fields` values, keeping its blocks and the values in them (the
    // texts' room included) to be written over by the rows added next; a store of another width
    // gives its memory back instead. The memory kept is that of the most rows the store has held.
    void Recycle(size_t fields) {
        if (fields != fields_)
            blocks_.clear();
        fields_ = fields;
        rows_ = 0;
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
