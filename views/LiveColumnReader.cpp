#include "LiveDataViewer.h"

void CLiveDataViewer::ReadRecordsetColumns(CADORecordset& recordset, const StringArray& wanted,
                                           StringArray& output) {
    recordset.MoveFirst();
    if (PollStop()) return;
    while (!recordset.IsEOF()) {
        for (const std::u16string& column : wanted) {
            std::u16string text;
            if (!recordset.GetFieldValue(column, text)) text.clear();
            output.push_back(text);
        }
        // A failed move ends the walk; the wrapper keeps its error text.
        if (!recordset.MoveNext()) return;
        if (!recordset.IsEOF() && PollStop()) return;
    }
}
