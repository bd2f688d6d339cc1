#include "FolderContentsColumns.h"
#include "LiveDataViewer.h"
#include "UseShGetFileInfo.h"

bool CLiveDataViewer::ShowFolderContents(CListCtrl& list, CADORecordset& allDocs,
                                         const std::u16string& key,
                                         const std::u16string& keyColumn) {
    const CUseShGetFileInfo icons;
    allDocs.MoveFirst();
    if (PollStop()) return !allDocs.HasFailed();
    while (!allDocs.IsEOF()) {
        std::int32_t flags = 0;
        if (FieldText(allDocs, keyColumn) == key && allDocs.GetFieldValue(u"DocFlags", flags) &&
            IsDocumentFlags(flags)) {
            // Every row takes the icon its name gives, folders included.
            const std::u16string leafName = FieldText(allDocs, kFolderContentsColumns[0].source);
            ListAppendRow(list, leafName, icons.GetFileIconIndex(leafName));
            for (std::size_t column = 1; column < kFolderContentsColumns.size(); ++column)
                ListSetLastRowText(list, static_cast<int>(column),
                                   FieldText(allDocs, kFolderContentsColumns[column].source));
        }
        // A failed move ends the walk; the recordset tells it from the end of the rows.
        if (!allDocs.MoveNext()) break;
        if (!allDocs.IsEOF() && PollStop()) break;
    }
    return !allDocs.HasFailed();
}
