#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ADORecordset.h"
#include "DataViewer.h"

// A table whose rows ended in a failure, and the driver's words for it.
struct CTableFailure {
    std::u16string strTable;
    std::u16string strReason;  // "the server answered: ...", or what ended the rows
};

// The view state of a live server: the shared state, and the progress bar its builders use.
class CLiveDataViewer : public CViewerState {
public:
    CLiveDataViewer() = default;

    // The "SharePoint" folder tree from a recordset opened on "AllDocs". False without one.
    bool BuildDirNameTree(CADORecordset* allDocs, CTreeCtrl& tree);
    // The site tree, reading "Webs", "AllLists" and "AllDocs" on the recordset's connection.
    bool BuildSiteTree(CADORecordset* recordset, CTreeCtrl& tree);
    void InsertChildNodes(const std::u16string& key, const StringArray& parentColumn,
                          const StringArray& idColumn, const StringArray& titleColumn,
                          const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);
    bool InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                           const StringArray& idColumn, const StringArray& parentColumn,
                           const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);
    // Collects the wanted columns of every row of an open recordset, row-major; false when the
    // rows ended in a failure.
    bool ReadRecordsetColumns(CADORecordset& recordset, const StringArray& wanted,
                              StringArray& output);
    // Lists the documents of an "AllDocs" recordset whose key column holds the key; false when
    // the rows ended in a failure.
    bool ShowFolderContents(CListCtrl& list, CADORecordset& allDocs, const std::u16string& key,
                            const std::u16string& keyColumn);
    // The "Document List" grid rows, reading "AllDocs" on the recordset's connection.
    bool FillDocumentGrid(CADORecordset* recordset, CTreeCtrl& tree, CGridCtrl& grid);

    // Names the recordset's table among those not read whole when its rows ended in a failure
    // (once, with the first failure's words).
    void NoteFailure(const CADORecordset& recordset);

    IProgressBar* m_pProgress = nullptr;
    // The tables a build could not read whole, in the order met; emptied before every load.
    std::vector<CTableFailure> m_TablesNotReadWhole;
};

// The recordset's failure introduced by where it came from: "the server answered: " for the
// server's words, else what happened on the client's side (a time-out, the end of the
// connection).
std::u16string FailureWords(const CADORecordset& recordset);

// A field of the current row as text; NULL, and a field that cannot be read, give the empty
// text.
std::u16string FieldText(CADORecordset& recordset, const std::u16string& field);
