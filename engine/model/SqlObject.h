#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PageList.h"
#include "SqlColumn.h"
#include "SqlList.h"

// One catalog object. Tables, keys and every other object derive from it and are told apart by
// run-time type (dynamic_cast), never by a type field.
class CSqlObject {
public:
    CSqlObject() = default;
    CSqlObject(const CSqlObject&) = delete;
    CSqlObject& operator=(const CSqlObject&) = delete;
    virtual ~CSqlObject() = default;

    // The first object from this one on (itself included) whose object id equals id.
    CSqlObject* Search(unsigned long id);

    void SetName(std::u16string name) { m_strName = std::move(name); }
    void SetObjType(std::u16string type) { m_strType = std::move(type); }

    std::u16string GetName() const { return m_strName; }
    std::u16string GetObjType() const { return m_strType; }
    std::u16string GetOwnerName() const { return m_strOwnerName; }
    unsigned long GetParentObj() const { return m_nParentObj; }
    std::int32_t GetObjId() const { return m_nObjId; }
    std::uint64_t GetRowsetId() const {
        return std::uint64_t{m_nRowsetIdHigh} << 32 | m_nRowsetIdLow;
    }
    CSqlObject* GetNext() const { return m_pNext; }

    CSqlObject* m_pNext = nullptr;
    std::u16string m_strName;
    std::int32_t m_nObjId = 0;
    // Two characters, blank-padded: "U ", "S ", "V ", "P ", "TR", "PK", "F " and so on.
    std::u16string m_strType;
    // Owning user id (SQL Server 2000) or schema id (2005/2008).
    std::int32_t m_nOwnerId = 0;
    std::uint32_t m_nParentObj = 0;
    std::u16string m_strOwnerName;
    // Rowset id of a 2005/2008 table's heap or clustered-index rowset.
    std::uint32_t m_nRowsetIdLow = 0;
    std::uint32_t m_nRowsetIdHigh = 0;
};

// A user ("U ") or system ("S ") table: its columns, its pages and its record file.
class CSqlTable : public CSqlObject {
public:
    CSqlTable();
    // Removes the record file, when one was written.
    ~CSqlTable() override;

    void SetDescriptionName(std::u16string name) { m_strDescriptionName = std::move(name); }
    void SetDescriptionValue(std::u16string value) { m_strDescriptionValue = std::move(value); }

    std::uint64_t GetRecords() const { return m_nRecords; }
    std::u16string GetDescriptionName() const { return m_strDescriptionName; }
    std::u16string GetDescriptionValue() const { return m_strDescriptionValue; }
    CSqlList<CSqlColumn>* GetColumns() const { return m_pColumns; }
    std::u16string GetRecordFilePath() const { return m_strRecordFile; }

    CSqlList<CSqlColumn>* m_pColumns;
    CPageList m_Pages;
    std::u16string m_strRecordFile;
    std::int32_t m_nIndexId = 0;
    std::int32_t m_nDataPages = 0;
    // First the catalog's row count, then the number of records written to the record file.
    std::uint64_t m_nRecords = 0;
    std::uint32_t m_nFirstIAM = 0;
    // 2005/2008: the allocation unit of the table's in-row data, whose pages carry it split
    // into their header's object and index ids; 0 when the catalog names none.
    std::uint64_t m_nAllocUnitId = 0;
    // 2005/2008: the allocation units of its large values (LOB and row-overflow data).
    std::vector<std::uint64_t> m_LobAllocUnitIds;
    // 2005/2008: the "text in row" limit of its text, ntext and image values (sysidxstats
    // "intprop" of its heap or clustered index); 0 while the option is off.
    std::int32_t m_nTextInRowLimit = 0;
    // 2005/2008: the columns the records of its rowset hold as the catalog lists them, dropped
    // ones and a uniquifier among them; 0 when the catalog lists none or its list was damaged.
    std::size_t m_nRowsetColumns = 0;
    // The rows, by their place in the record file, read from a page failing its checks or with
    // a large value that lost a part or was read from such a page, in ascending order. Past
    // kDamagedValueRowsKept of them every later row counts as one.
    std::vector<std::uint64_t> m_DamagedValueRows;
    static constexpr std::size_t kDamagedValueRowsKept = 1 << 16;
    void AddDamagedValueRow(std::uint64_t row);
    bool HasDamagedValue(std::uint64_t row) const;
    std::u16string m_strDescriptionName;
    std::u16string m_strDescriptionValue;
};

// A primary key ("PK") or foreign key ("F ").
class CSqlObjectKeys : public CSqlObject {
public:
    unsigned long GetObjIdFKey() const { return m_nObjIdFKey; }
    unsigned long GetObjIdPKey() const { return m_nObjIdPKey; }
    std::vector<std::uint32_t>& GetFKeyColId() { return m_FKeyColIds; }
    std::vector<std::uint32_t>& GetPKeyColId() { return m_PKeyColIds; }

    // The table holding the foreign key.
    std::uint32_t m_nObjIdFKey = 0;
    // The table the foreign key refers to, or the table owning a primary key.
    std::uint32_t m_nObjIdPKey = 0;
    std::vector<std::uint32_t> m_FKeyColIds;
    // Referenced columns of a foreign key, or the key columns of a primary key, in key order.
    std::vector<std::uint32_t> m_PKeyColIds;
};

// Any other object: a view, procedure, trigger, rule, default or function, with its text.
class CSqlObjectProps : public CSqlObject {
public:
    void SetValue(std::u16string value) { m_strValue = std::move(value); }
    std::u16string GetValue() const { return m_strValue; }
    short GetPropsStatus() const { return m_nStatus; }

    std::u16string m_strValue;
    std::int16_t m_nStatus = 0;
};

bool IsNonEmptyText(const std::u16string& text);
