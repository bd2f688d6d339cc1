#include <string>

#include "CatalogConsistency.h"
#include "DataViewer.h"

namespace {
// A user table that the "Tables" node lists: "dtproperties" holds the database diagrams of the
// designer tools, not user data.
const CSqlTable* ListedTable(const CSqlObject& object) {
    const auto* table = dynamic_cast<const CSqlTable*>(&object);
    if (!table || table->m_strType != u"U " || table->m_strName == u"dtproperties") return nullptr;
    return table;
}

std::u16string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
}  // namespace

bool AddTablesNode(CSqlDataContainer& container, CDataViewer& viewer, CTreeCtrl& tree) {
    const HTREEITEM tablesItem =
        tree.InsertItem(u"Tables", kDatabaseImage, kDatabaseImage, TVI_ROOT);
    tree.SetItemData(tablesItem, kPlainItemData);
    container.m_hTablesItem = tablesItem;
    // Only nameless tables move the counter, so their names stay stable when named ones come
    // and go.
    int namelessCount = 0;
    for (const CSqlObject& object : *container.m_pObjects) {
        const CSqlTable* table = ListedTable(object);
        if (!table) continue;
        std::u16string text = table->m_strName.empty()
                                  ? u"Rec_Table##" + DecimalText(namelessCount++)
                                  : table->m_strName;
        // Without its rows a table would pass for an empty one.
        if (container.GetParseReport().RowsNotRead(ReportName(*table))) text += kRowsNotReadMark;
        const HTREEITEM item = tree.InsertItem(text, kTableImage, kTableImage, tablesItem);
        tree.SetItemData(item, kPlainItemData);
        viewer.AddTableItem(item, table);
    }
    return true;
}

const CSqlTable* CDataViewer::FindTable(HTREEITEM item) const {
    const auto known = m_TableItems.find(item);
    return known == m_TableItems.end() ? nullptr : known->second;
}

void CDataViewer::AddTableItem(HTREEITEM item, const CSqlTable* table) {
    if (item) m_TableItems[item] = table;
}

void CDataViewer::RemoveAll() {
    m_PathList.RemoveAll();
    m_TableItems.clear();
}
