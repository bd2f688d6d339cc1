#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ADORecordset.h"
#include "DocumentSaver.h"

// A large value on the live road is read by its key a piece at a time, so that no driver holds
// more than a piece. How each piece is asked for depends on the server and on the value's type.
struct CValueReading {
    // How the pieces are kept to the value at one moment.
    enum class EOneMoment {
        // Each piece reads the checksum of its own range with it; after the last piece one more
        // query reads the checksums of the same ranges again, with the value's length. Nothing
        // is locked between two statements, so a writer of the value never waits on the save.
        Checksum,
        // The pieces are read in one transaction at REPEATABLE READ, the value's locks held from
        // the first piece to the end of the last: a server without varbinary(max) (SQL Server
        // 2000) has no checksum of a large value, CHECKSUM taking no image. Its writers wait for
        // one document's reading at most.
        Transaction,
    };
    EOneMoment eOneMoment = EOneMoment::Checksum;
    // A text, ntext or image value (the type the result describes), read on SQL Server 2000
    // with READTEXT through its text pointer, where SUBSTRING gives at most 8,000 bytes; on later
    // servers through its conversion to varbinary(max), whose SUBSTRING gives the whole piece.
    bool bTextPointer = false;
};

// The reading a server gives a value of a column: its version from SERVERPROPERTY (one that does
// not tell it is taken for a later one: its reading of a piece names what fails), the column's
// type from a result that describes it (empty: asked of the server here).
CValueReading ValueReadingOn(const std::shared_ptr<COdbcConnection>& connection,
                             const std::u16string& columnType, const std::u16string& typeQuery);

// True for the types whose values have text pointers.
bool IsTextPointerType(const std::u16string& typeName);

// A value of a known length read by its key in pieces of a fixed size, a statement each. The
// value may be rewritten between two statements: every piece reads the value's length too, and
// the reading given keeps the file to the value at one moment; a value that changed is not
// written, its document left to its caller as changed during the save.
class CKeyedContent : public IDocumentContent {
public:
    // The value's column through its alias ("s.[Content]"), the same column named through its
    // table for READTEXT ("[AllDocStreams].[Content]"), and the FROM and WHERE that find it.
    CKeyedContent(std::shared_ptr<COdbcConnection> connection, std::u16string value,
                  std::u16string tableColumn, std::u16string fromWhere, std::uint64_t length,
                  std::uint64_t pieceSize, CValueReading reading);
    CKeyedContent(const CKeyedContent&) = delete;
    CKeyedContent& operator=(const CKeyedContent&) = delete;
    // A reading stopped or failed ends its transaction here at the latest.
    ~CKeyedContent() override { EndReading(); }

    bool Read(std::span<std::uint8_t> buffer, std::size_t& got) override;
    std::string FailureText() const override;
    ESkipReason FailureReason() const override {
        return m_bChanged ? ESkipReason::ChangedDuringSave : ESkipReason::UnreadableValue;
    }
    std::optional<std::uint64_t> Length() const override { return m_nLength; }
    // True when a piece could not be read: the server's answer, not a change of the value.
    bool Failed() const { return m_bFailed; }

private:
    bool Changed(std::string how);
    bool Fail(const CADORecordset& failed);
    // Closes the piece open, then ends the transaction of the reading, which no statement may
    // outlive.
    void EndReading();
    bool OpenPiece();
    // The statement of the piece from the offset, of the size.
    std::u16string PieceQuery(std::uint64_t offset, std::uint64_t size) const;
    // The value's length as a column of the answer.
    std::u16string LengthColumn() const;
    // The value's range as varbinary(max).
    std::u16string Range(std::uint64_t offset, std::uint64_t size) const;
    // After the last piece: the checksums of the pieces' ranges read again, in one query.
    bool SameAsItsPieces();
    std::u16string Name(const std::u16string& name) const;

    std::shared_ptr<COdbcConnection> m_pConnection;
    std::u16string m_strValue;
    std::u16string m_strTableColumn;
    std::u16string m_strFromWhere;
    std::uint64_t m_nLength;
    std::uint64_t m_nPieceSize;
    CValueReading m_Reading;
    std::uint64_t m_nRead = 0;
    std::uint64_t m_nPieceLeft = 0;
    // The checksum of each piece's range, read with it.
    std::vector<std::u16string> m_Checks;
    bool m_bChecked = false;
    CADORecordset m_Piece;
    bool m_bInTransaction = false;
    bool m_bFailed = false;
    std::string m_strFailure;
    bool m_bChanged = false;
    std::string m_strChange;
};
