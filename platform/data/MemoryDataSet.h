// TMemoryDataSet: records held in memory, for tests and for small lists that
// an application fills in code.  Field definitions and lookup fields are
// added before Open; records are appended while it is open.  The records
// stay when the data set closes.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/data/DB.h"

namespace kiv {

class TMemoryDataSet : public TDataSet {
public:
    explicit TMemoryDataSet(TComponent* AOwner = nullptr);
    ~TMemoryDataSet() override;

    // A column; only while closed.
    void AddFieldDef(const WideString& Name, TFieldType DataType, int Size = 0, bool Required = false);
    // Append, one value per data field in order, Post.
    void AppendRecord(std::initializer_list<Variant> Values);

    // Moving back raises while this is on.
    void SetUniDirectional(bool Value) { FUniDirectional = Value; }
    bool GetNeedsFetchAll() const override { return FNeedsFetchAll; }
    void SetNeedsFetchAll(bool Value) { FNeedsFetchAll = Value; }
    // A read-only data set cannot be modified.
    void SetReadOnly(bool Value) { FReadOnly = Value; }

protected:
    void InternalOpen() override;
    void InternalClose() override {}
    int InternalRecordCount() override { return static_cast<int>(FRecords.size()); }
    void InternalReadRecords(int First, int Count, Int64* Keys, Variant* Values) override;
    int InternalFindKey(Int64 Key) override;
    int InternalPost(int Index, Int64 Key, int InsertIndex, const Variant* Values,
                     const std::vector<char>& Assigned) override;
    void InternalDelete(int Index, Int64 Key) override;
    bool InternalCanModify() const override { return !FReadOnly; }

private:
    struct TRecord {
        Int64 Id = 0;
        std::vector<Variant> Values;
    };
    std::vector<TFieldDef> FDefs;
    std::vector<TRecord> FRecords;
    Int64 FNextId = 1;
    bool FNeedsFetchAll = false;
    bool FReadOnly = false;
};

}  // namespace kiv
