#include "LiveValuePieces.h"

#include <algorithm>

#include "LiveDataViewer.h"
#include "TextUtil.h"

bool IsTextPointerType(const std::u16string& typeName) {
    return EqualsNoCase(typeName, u"image") || EqualsNoCase(typeName, u"text") ||
           EqualsNoCase(typeName, u"ntext");
}

CValueReading ValueReadingOn(const std::shared_ptr<COdbcConnection>& connection,
                             const std::u16string& columnType, const std::u16string& typeQuery) {
    CValueReading reading;
    CADORecordset asked;
    if (asked.Open(u"SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128)) AS " +
                       connection->QuoteIdentifier(u"ProductVersion"),
                   connection, CADORecordset::openQuery) &&
        !asked.IsEOF()) {
        const std::u16string text = FieldText(asked, u"ProductVersion");
        const std::optional<long long> major = WholeNumber(text.substr(0, text.find(u'.')));
        if (major && *major < 9) reading.eOneMoment = CValueReading::EOneMoment::Transaction;
    }
    std::u16string type = columnType;
    if (type.empty() && asked.Open(typeQuery, connection, CADORecordset::openQuery))
        type = asked.GetFieldType(u"Content");
    // A type no result told is read the text pointer's way: on a value of another type that
    // fails with the server's words, where the other way could take a piece cut at 8,000 bytes
    // for a change of the value.
    reading.bTextPointer = type.empty() || IsTextPointerType(type);
    return reading;
}

CKeyedContent::CKeyedContent(std::shared_ptr<COdbcConnection> connection, std::u16string value,
                             std::u16string tableColumn, std::u16string fromWhere,
                             std::uint64_t length, std::uint64_t pieceSize, CValueReading reading)
    : m_pConnection(std::move(connection)),
      m_strValue(std::move(value)),
      m_strTableColumn(std::move(tableColumn)),
      m_strFromWhere(std::move(fromWhere)),
      m_nLength(length),
      m_nPieceSize(pieceSize),
      m_Reading(reading) {}

bool CKeyedContent::Read(std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    if (m_nRead == m_nLength) return m_bChecked || SameAsItsPieces();
    if (m_nPieceLeft == 0 && !OpenPiece()) return false;
    bool isNull = false;
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_nPieceLeft));
    if (!m_Piece.GetFieldChunk(u"Content", buffer.first(room), got, isNull)) return Fail(m_Piece);
    // A value that changed since its length was read is not written as if it were whole.
    if (got == 0) return Changed("its value was shorter than its length");
    m_nRead += got;
    m_nPieceLeft -= got;
    if (m_nPieceLeft == 0) m_Piece.Close();
    return true;
}

std::string CKeyedContent::FailureText() const {
    if (m_bChanged) return m_strChange;
    return m_strFailure.empty() ? OneLineReason(FailureWords(m_Piece)) : m_strFailure;
}

bool CKeyedContent::Changed(std::string how) {
    m_strChange = std::move(how);
    m_bChanged = true;
    EndReading();
    return false;
}

bool CKeyedContent::Fail(const CADORecordset& failed) {
    m_bFailed = true;
    // The server's words before the statement that holds them is closed.
    m_strFailure = OneLineReason(FailureWords(failed));
    EndReading();
    return false;
}

void CKeyedContent::EndReading() {
    m_Piece.Close();
    if (m_bInTransaction) m_pConnection->EndTransaction();
    m_bInTransaction = false;
}

std::u16string CKeyedContent::Name(const std::u16string& name) const {
    return m_pConnection->QuoteIdentifier(name);
}

std::u16string CKeyedContent::LengthColumn() const {
    // DATALENGTH of a (max) type is a bigint, which reads as no text: an int holds every
    // value's length.
    return u"CAST(DATALENGTH(" + m_strValue + u") AS int) AS " + Name(u"ContentLength");
}

std::u16string CKeyedContent::Range(std::uint64_t offset, std::uint64_t size) const {
    const std::u16string value =
        m_Reading.bTextPointer ? u"CAST(" + m_strValue + u" AS varbinary(max))" : m_strValue;
    return u"SUBSTRING(" + value + u", " + DecimalText(offset + 1) + u", " + DecimalText(size) +
           u")";
}

std::u16string CKeyedContent::PieceQuery(std::uint64_t offset, std::uint64_t size) const {
    const bool checksum = m_Reading.eOneMoment == CValueReading::EOneMoment::Checksum;
    if (!checksum && m_Reading.bTextPointer) {
        // The text pointer of the value as it is now, and its piece only where its length is
        // still the one read: else the length alone. No count comes between, so the piece or
        // the length is the batch's one answer; @@TEXTSIZE must not cut the piece short.
        return u"SET NOCOUNT ON; SET TEXTSIZE 2147483647; DECLARE @p varbinary(16), @n int; "
               u"SELECT @p = TEXTPTR(" +
               m_strValue + u"), @n = DATALENGTH(" + m_strValue + u")" + m_strFromWhere +
               u"; IF @n = " + DecimalText(m_nLength) + u" READTEXT " + m_strTableColumn + u" @p " +
               DecimalText(offset) + u" " + DecimalText(size) + u" HOLDLOCK ELSE SELECT @n AS " +
               Name(u"ContentLength");
    }
    // The content last: some drivers read a row's columns in order only.
    std::u16string sql = u"SELECT " + LengthColumn() + u", ";
    if (checksum)
        sql += u"CHECKSUM(" + Range(offset, size) + u") AS " + Name(u"ContentCheck") + u", ";
    return sql + Range(offset, size) + u" AS " + Name(u"Content") + m_strFromWhere;
}

bool CKeyedContent::OpenPiece() {
    const std::uint64_t size = std::min(m_nPieceSize, m_nLength - m_nRead);
    if (m_nRead == 0 && m_Reading.eOneMoment == CValueReading::EOneMoment::Transaction) {
        CAdoError error;
        if (!m_pConnection->BeginRepeatableRead(error)) {
            m_bFailed = true;
            m_strFailure = OneLineReason(error.m_strDescription);
            return false;
        }
        m_bInTransaction = true;
    }
    if (!m_Piece.Open(PieceQuery(m_nRead, size), m_pConnection, CADORecordset::openQuery))
        return Fail(m_Piece);
    if (m_Piece.IsEOF()) return Changed("its row was not there any more");
    const std::u16string length = FieldText(m_Piece, u"ContentLength");
    // A text pointer's reading answers with the length alone where it is not the one read.
    if (!m_Piece.HasField(u"Content"))
        return Changed(length.empty() ? "its row was not there any more"
                                      : "its content changed while it was read");
    if (m_Piece.HasField(u"ContentLength") && DocumentSize(WholeNumber(length)) != m_nLength)
        return Changed("its content changed while it was read");
    if (m_Reading.eOneMoment == CValueReading::EOneMoment::Checksum)
        m_Checks.push_back(FieldText(m_Piece, u"ContentCheck"));
    m_nPieceLeft = size;
    return true;
}

bool CKeyedContent::SameAsItsPieces() {
    m_bChecked = true;
    if (m_Reading.eOneMoment == CValueReading::EOneMoment::Transaction) {
        EndReading();
        return true;
    }
    std::u16string sql = u"SELECT " + LengthColumn();
    for (std::size_t piece = 0; piece < m_Checks.size(); ++piece) {
        const std::uint64_t offset = piece * m_nPieceSize;
        sql += u", CHECKSUM(" + Range(offset, std::min(m_nPieceSize, m_nLength - offset)) +
               u") AS " + Name(u"Check" + DecimalText(piece + 1));
    }
    if (!m_Piece.Open(sql + m_strFromWhere, m_pConnection, CADORecordset::openQuery))
        return Fail(m_Piece);
    if (m_Piece.IsEOF()) return Changed("its row was not there any more");
    bool same = DocumentSize(WholeNumber(FieldText(m_Piece, u"ContentLength"))) == m_nLength;
    for (std::size_t piece = 0; same && piece < m_Checks.size(); ++piece)
        same = FieldText(m_Piece, u"Check" + DecimalText(piece + 1)) == m_Checks[piece];
    if (!same) return Changed("its content changed while it was read");
    m_Piece.Close();
    return true;
}
