#include "MdfWriter.h"

#include <stdexcept>

#include "Catalog.h"
#include "LobStore.h"

namespace mdfw {
namespace {

// (max) values up to this size stay in the row, larger ones go to LOB pages.
constexpr std::size_t kMaxInRow = 4000;
// Object ids of user tables, as SQL Server hands them out.
constexpr std::int32_t kFirstTableId = 1977058079;
constexpr std::int32_t kTableIdStep = 16000057;
// The index part of user allocation-unit ids (the page header's index id).
constexpr std::uint64_t kUserUnitIndex = 256;

std::uint64_t UnitId(std::uint64_t indexPart, std::uint32_t objectPart) {
    return indexPart << 48 | std::uint64_t{objectPart} << 16;
}

}  // namespace

CMdfWriter::CMdfWriter(MdfFormat format, const std::filesystem::path& path)
    : m_File(format, path) {}

CMdfWriter::~CMdfWriter() = default;

std::size_t CMdfWriter::AddTable(const TableDef& def) {
    const std::int32_t id =
        kFirstTableId - static_cast<std::int32_t>(m_Tables.size()) * kTableIdStep;
    auto table = std::make_unique<UserTable>(def, id);
    if (GetFormat() == MdfFormat::Sql2000) {
        table->pData = &m_File.NewAllocationUnit(static_cast<std::uint32_t>(id), 0);
        if (table->HasLobColumns())
            table->pLob = &m_File.NewAllocationUnit(static_cast<std::uint32_t>(id), 255);
    } else {
        const std::uint32_t rowset = m_nNextUnitNumber++;
        table->nRowsetId = UnitId(kUserUnitIndex, rowset);
        const std::uint32_t data = m_nNextUnitNumber++;
        table->nDataUnitId = UnitId(kUserUnitIndex, data);
        table->pData = &m_File.NewAllocationUnit(data, kUserUnitIndex);
        if (table->HasLobColumns()) {
            const std::uint32_t lob = m_nNextUnitNumber++;
            table->nLobUnitId = UnitId(kUserUnitIndex, lob);
            table->pLob = &m_File.NewAllocationUnit(lob, kUserUnitIndex);
        }
    }
    if (table->pLob)
        table->pLobStore = std::make_unique<CLobStore>(m_File, *table->pLob, m_nNextBlobId);
    m_Tables.push_back(std::move(table));
    return m_Tables.size() - 1;
}

void CMdfWriter::AppendRow(std::size_t index, const Row& row, bool ghost) {
    UserTable& table = *m_Tables.at(index);
    const auto& columns = table.def.columns;
    if (row.size() != columns.size()) throw std::invalid_argument("one value per column");

    std::vector<Cell> cells(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef& column = columns[i];
        if (!row[i]) {
            if (!column.bNullable)
                throw std::invalid_argument("NULL in a NOT NULL column: " + column.name);
            continue;
        }
        if (column.IsTextPointer()) {
            // SQL Server marks a text pointer's end offset as a complex column's.
            cells[i].value = table.pLobStore->WriteTextValue(*row[i]);
            cells[i].bComplex = true;
        } else if (column.IsMax() && row[i]->size() > kMaxInRow) {
            cells[i].value = table.pLobStore->WriteMaxValue(*row[i]);
            cells[i].bComplex = true;
        } else {
            if (column.IsVariable() && !column.IsMax() &&
                row[i]->size() > static_cast<std::size_t>(column.nLength))
                throw std::invalid_argument("value longer than its column: " + column.name);
            cells[i].value = row[i];
        }
    }
    const Bytes record = EncodeRecord(table.layout, cells, ghost);

    if (table.pCurrent && !table.pCurrent->Fits(record.size())) {
        m_File.WritePage(*table.pCurrent);
        table.pCurrent.reset();
    }
    if (!table.pCurrent) {
        table.pCurrent =
            std::make_unique<CPageImage>(m_File.AllocatePage(*table.pData), PageType::Data);
        table.pCurrent->SetObject(table.pData->nHeaderObjectId, table.pData->nHeaderIndexId);
        table.pCurrent->SetMinLength(table.layout.GetFixedEnd());
    }
    table.pCurrent->AddRecord(record);
    if (ghost)
        table.pCurrent->CountGhost();
    else
        ++table.nRows;
}

void CMdfWriter::FlushTable(UserTable& table) {
    if (table.pCurrent) m_File.WritePage(*table.pCurrent);
    table.pCurrent.reset();
    if (table.pLobStore) table.pLobStore->Flush();
}

void CMdfWriter::Finish() {
    if (m_bFinished) return;
    m_bFinished = true;
    for (auto& table : m_Tables)
        FlushTable(*table);

    CCatalog catalog(m_File, m_Tables);
    // First pass: how many pages each system table needs. The rows keep their sizes when the
    // page numbers are filled in, so the second pass packs them onto the same pages.
    catalog.BuildRows();
    catalog.AllocatePages();
    m_File.WriteIamPages();
    catalog.BuildRows();
    catalog.WritePages();
    m_File.Finish(catalog.GetBootRootPage());
}

}  // namespace mdfw
