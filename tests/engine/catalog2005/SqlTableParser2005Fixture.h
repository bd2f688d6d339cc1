#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogRecordFile.h"
#include "EngineFlags.h"
#include "Fixtures.h"
#include "PregressStatus.h"
#include "SqlDataContainer.h"
#include "SqlTableParser2005.h"

// A container, a parser and a folder for synthetic base-table record files.
class SqlTableParser2005Fixture : public ::testing::Test {
protected:
    using LayoutBuilder = bool (CSqlTableParser2005::*)(CSqlTable*);
    using Loader = bool (CSqlTableParser2005::*)(CSqlDataContainer*, CSqlTable*);

    // A descriptor with the layout and these rows in its record file.
    std::unique_ptr<CSqlTable> Descriptor(LayoutBuilder layout, std::int32_t objectId,
                                          const std::vector<CatalogRow>& rows) {
        auto table = std::make_unique<CSqlTable>();
        table->m_nObjId = objectId;
        table->SetObjType(u"S");
        (m_Parser.*layout)(table.get());
        WriteCatalogRows(*table, m_Folder.Text(), rows);
        return table;
    }
    // Writes the rows and runs the loader on them.
    bool Load(LayoutBuilder layout, Loader loader, std::int32_t objectId,
              const std::vector<CatalogRow>& rows) {
        auto table = Descriptor(layout, objectId, rows);
        return (m_Parser.*loader)(&m_Container, table.get());
    }

    CSqlTable* AddTable(std::int32_t id, const std::u16string& name, std::uint64_t rowsetId = 0) {
        auto* table = new CSqlTable;
        table->m_nObjId = id;
        table->SetName(name);
        table->SetObjType(u"U ");
        table->m_nRowsetIdLow = static_cast<std::uint32_t>(rowsetId);
        table->m_nRowsetIdHigh = static_cast<std::uint32_t>(rowsetId >> 32);
        m_Container.m_pObjects->AddNode(table);
        return table;
    }
    CSqlColumn* AddColumn(CSqlTable* table, std::uint32_t colid, std::int16_t colorder = 0) {
        auto* column = new CSqlColumn;
        column->m_nColId = colid;
        column->m_nColOrder = colorder;
        column->m_nObjId = static_cast<std::uint32_t>(table->m_nObjId);
        table->m_pColumns->AddNode(column);
        return column;
    }

    TempFolder m_Folder;
    CSqlDataContainer m_Container;
    CSqlTableParser2005 m_Parser;
};

// A stop poll that answers true from its nth call on (counting from 1).
struct StopAfter {
    int nCalls = 0;
    int nStopAt = 0;
    static bool Poll(int, void* context) {
        auto* self = static_cast<StopAfter*>(context);
        return ++self->nCalls >= self->nStopAt;
    }
};
