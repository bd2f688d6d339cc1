#include "DataViewer.h"
#include "FolderContentsColumns.h"

void InsertFolderContentsColumns(CListCtrl& list) {
    int position = 0;
    for (const FolderContentsColumn& column : kFolderContentsColumns)
        list.InsertColumn(position++, column.heading, CListCtrl::kAlignLeft,
                          kFolderContentsColumnWidth);
}

void CDataViewer::ShowFolderContents(const CSqlDataContainer& container, const CSqlTable* allDocs,
                                     HTREEITEM item, std::uintptr_t itemData, CListCtrl& list) {
    // An item without a key is no folder of this load: no columns, no rows.
    const std::u16string key = m_PathList.FindPath(item);
    if (key.empty()) return;
    InsertFolderContentsColumns(list);
    StringArray wanted;
    for (const FolderContentsColumn& column : kFolderContentsColumns)
        wanted.emplace_back(column.source);
    StringArray unused;
    ReadTableColumns(container, allDocs, wanted, unused, &list, key,
                     itemData == kFolderTreeItemData ? u"DirName" : u"ParentId");
}
