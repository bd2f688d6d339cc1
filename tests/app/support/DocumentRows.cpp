#include "DocumentRows.h"

QStringList DocumentGridTitles() {
    return {QStringLiteral("File Name"), QStringLiteral("SharePoint Folder Location"),
            QStringLiteral("SharePoint Actual Folder Location")};
}

std::vector<GridCell> DocumentRow(const std::u16string& name, const std::u16string& folder,
                                  const std::u16string& siteFolder, HTREEITEM folderItem,
                                  HTREEITEM siteItem) {
    std::vector<GridCell> cells(3);
    cells[0].strValue = name;
    cells[1] = {folder, -1, true, folderItem};
    cells[2] = {siteFolder, -1, true, siteItem};
    return cells;
}
