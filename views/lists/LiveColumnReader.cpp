#include "LiveDataViewer.h"

std::u16string FailureWords(const CADORecordset& recordset) {
    switch (recordset.GetFailureCause()) {
        case CADORecordset::EFailureCause::TimedOut:
            return u"the wait for the server's answer timed out: " + recordset.GetFailureText();
        case CADORecordset::EFailureCause::ConnectionEnded:
            return u"the connection to the server ended: " + recordset.GetFailureText();
        case CADORecordset::EFailureCause::ServerAnswer:
            break;
    }
    return u"the server answered: " + recordset.GetFailureText();
}

std::u16string FieldText(CADORecordset& recordset, const std::u16string& field) {
    std::u16string text;
    if (!recordset.GetFieldValue(field, text)) text.clear();
    return text;
}

void CLiveDataViewer::NoteFailure(const CADORecordset& recordset) {
    // A table the database lacks leaves its tree empty, as a data file without it does.
    if (!recordset.HasFailed() || recordset.FoundNoTable()) return;
    const std::u16string table = recordset.GetSource();
    for (const CTableFailure& failure : m_TablesNotReadWhole)
        if (failure.strTable == table) return;
    m_TablesNotReadWhole.push_back({table, FailureWords(recordset)});
}

bool CLiveDataViewer::ReadRecordsetColumns(CADORecordset& recordset, const StringArray& wanted,
                                           StringArray& output) {
    recordset.MoveFirst();
    if (PollStop()) return !recordset.HasFailed();
    while (!recordset.IsEOF()) {
        for (const std::u16string& column : wanted)
            output.push_back(FieldText(recordset, column));
        // A failed move ends the walk; the recordset tells it from the end of the rows.
        if (!recordset.MoveNext()) break;
        if (!recordset.IsEOF() && PollStop()) break;
    }
    return !recordset.HasFailed();
}
