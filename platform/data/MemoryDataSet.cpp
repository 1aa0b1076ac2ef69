// TMemoryDataSet: a vector of records, each with an id that serves as its key.
#include "platform/data/MemoryDataSet.h"

#include <algorithm>

namespace kiv {

TMemoryDataSet::TMemoryDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TMemoryDataSet::~TMemoryDataSet() { Close(); }

void TMemoryDataSet::AddFieldDef(const WideString& Name, TFieldType DataType, int Size, bool Required) {
    CheckInactive();
    FDefs.push_back(TFieldDef{Name, DataType, Size, Required});
    // Records appended earlier get a Null in the new column, so every record keeps one value per
    // field definition.
    for (TRecord& record : FRecords) record.Values.resize(FDefs.size(), Null());
}

void TMemoryDataSet::AppendRecord(std::initializer_list<Variant> Values) {
    CheckActive();
    // Fewer values than fields is allowed: fields beyond those given keep whatever Append put
    // there.
    if (Values.size() > FDefs.size()) throw EDatabaseError(u"Too many values for the record");
    Append();
    // If setting a value or posting throws, Cancel abandons the appended record before the
    // exception is rethrown, so no half-filled record is left pending.
    try {
        int i = 0;
        for (const Variant& value : Values) GetFields(i++)->SetValue(value);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TMemoryDataSet::InternalOpen() { FieldDefs = FDefs; }

void TMemoryDataSet::InternalReadRecords(int First, int Count, Int64* Keys, Variant* Values) {
    for (int i = 0; i < Count; ++i) {
        const TRecord& record = FRecords[First + i];
        Keys[i] = record.Id;
        // Values is filled row after row, FDefs.size() values per record, so the pointer runs on
        // across records.
        for (const Variant& value : record.Values) *Values++ = value;
    }
}

int TMemoryDataSet::InternalFindKey(Int64 Key) {
    for (std::size_t i = 0; i < FRecords.size(); ++i)
        if (FRecords[i].Id == Key) return static_cast<int>(i);
    // Linear search by id; -1 when no record has that id.
    return -1;
}

int TMemoryDataSet::InternalPost(int Index, Int64, int InsertIndex, const Variant* Values,
                                 const std::vector<char>& Assigned) {
    // An existing record: only fields flagged in Assigned are overwritten.
    if (Index >= 0) {
        TRecord& record = FRecords.at(Index);
        for (std::size_t i = 0; i < Assigned.size(); ++i)
            if (Assigned[i]) record.Values[i] = Values[i];
        return Index;
    }
    TRecord record;
    // The counter starts at 1 and only grows, so a deleted record's id is not given out again by
    // this object.
    record.Id = FNextId++;
    record.Values.assign(Values, Values + FDefs.size());
    // Out-of-range positions are clamped: with 3 records, InsertIndex -1 inserts at 0 and 7
    // appends at 3; the returned value is where it went.
    const int at = std::clamp(InsertIndex, 0, static_cast<int>(FRecords.size()));
    FRecords.insert(FRecords.begin() + at, std::move(record));
    return at;
}

void TMemoryDataSet::InternalDelete(int Index, Int64) { FRecords.erase(FRecords.begin() + Index); }

}  // namespace kiv
