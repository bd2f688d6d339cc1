#include "DocumentGridRows.h"
#include "LiveDataViewer.h"

bool CLiveDataViewer::FillDocumentGrid(CADORecordset* recordset, CTreeCtrl& tree, CGridCtrl& grid) {
    if (!recordset) return false;
    // The recordset keeps the error text when "AllDocs" cannot be opened.
    if (!recordset->Open(u"AllDocs", recordset->GetConnection(), CADORecordset::openTable))
        return false;
    StringArray collected;
    ReadRecordsetColumns(*recordset, DocumentGridColumns(), collected);
    recordset->Close();
    AddDocumentGridRows(std::move(collected), m_PathList, tree, grid);
    return true;
}
