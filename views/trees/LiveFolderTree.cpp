#include "LiveDataViewer.h"
#include "TreePaths.h"

bool CLiveDataViewer::BuildDirNameTree(CADORecordset* allDocs, CTreeCtrl& tree) {
    if (m_pProgress) {
        m_pProgress->SetPos(0);
        m_pProgress->SetRange(1);
    }
    if (!allDocs) return false;
    m_hSharePointRoot = tree.InsertItem(u"SharePoint", kDatabaseImage, kDatabaseImage, TVI_ROOT);
    if (m_hSharePointRoot) tree.SetItemData(m_hSharePointRoot, kPlainItemData);

    CTreeChildLookup children(tree);
    allDocs->MoveFirst();
    bool stopped = PollStop();
    while (!stopped && !allDocs->IsEOF()) {
        // NULL, and a field that cannot be read, give the empty text.
        std::u16string dirName;
        if (!allDocs->GetFieldValue(u"DirName", dirName)) dirName.clear();
        const HTREEITEM folder =
            InsertTreePath(children, u"SharePoint\\" + dirName + u"\\", kFolderImage,
                           kOpenFolderImage, kFolderTreeItemData);
        m_PathList.Add(dirName, folder);
        // A failed move ends the walk; the recordset tells it from the end of the rows.
        if (!allDocs->MoveNext()) break;
        stopped = !allDocs->IsEOF() && PollStop();
    }
    NoteFailure(*allDocs);
    if (m_pProgress) m_pProgress->SetPos(1);
    return true;
}
