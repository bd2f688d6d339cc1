#include "DocumentGridRows.h"
#include "LiveDataViewer.h"

bool CLiveDataViewer::FillDocumentGrid(CADORecordset* recordset, CTreeCtrl& tree, CGridCtrl& grid) {
    if (!recordset) return false;
    if (!recordset->Open(u"AllDocs", recordset->GetConnection(), CADORecordset::openTable)) {
        NoteFailure(*recordset);
        return false;
    }
    StringArray collected;
    // The rows read before a failure are listed: the failure is named with the load's end.
    if (!ReadRecordsetColumns(*recordset, DocumentGridColumns(), collected))
        NoteFailure(*recordset);
    recordset->Close();
    AddDocumentGridRows(std::move(collected), m_PathList, tree, grid);
    return true;
}
