#pragma once

#include <cstdint>
#include <string>

// One failure of the live database layer, in the terms the ADO wrappers keep: an HRESULT-style
// code, the source that raised it and the provider's description.
struct CAdoError {
    std::uint32_t m_nCode = 0;
    std::u16string m_strSource;
    std::u16string m_strDescription;
    // The driver says the connection to the server is gone: SQLSTATE class 08 ("connection
    // exception"), or FreeTDS's own words for a connection that broke under a read or a write.
    bool m_bConnectionLost = false;
    // The driver reached the server but could not make the login, and the server said nothing:
    // FreeTDS's "Adaptive Server connection failed" alone (Kerberos without a ticket, for one).
    bool m_bLoginNotMade = false;
    // The statement names a table the database does not have: SQLSTATE 42S02, or the words of
    // drivers that report it under a general SQLSTATE.
    bool m_bNoSuchTable = false;
    // The driver gave up waiting for the server's answer: SQLSTATE HYT00 or HYT01.
    bool m_bTimedOut = false;
};

// Codes the layer reports. Driver failures are all "unspecified"; the driver's SQLSTATE is in
// the error's source and its message in the description.
inline constexpr std::uint32_t kAdoErrorFail = 0x80004005;
inline constexpr std::uint32_t kAdoErrorPointer = 0x80004003;
inline constexpr std::uint32_t kAdoErrorInvalidArgument = 0x80070057;
inline constexpr std::uint32_t kAdoErrorItemNotFound = 0x800A0CC1;
inline constexpr std::uint32_t kAdoErrorNoCurrentRecord = 0x800A0BCD;
inline constexpr std::uint32_t kAdoErrorObjectClosed = 0x800A0E78;
inline constexpr std::uint32_t kAdoErrorProviderNotFound = 0x800A0E7A;

// ADO's own failures, with ADO's descriptions.
CAdoError MakeAdoError(std::uint32_t code, std::u16string_view source);

// The text a COM error gives for its code: the system's message for the few system codes the
// layer uses, else "IDispatch error #%d" for dispatch codes or "Unknown error 0x%0lX".
std::u16string AdoErrorCodeMeaning(std::uint32_t code);

// "<title>\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n".
std::u16string FormatAdoErrorReport(std::u16string_view title, const CAdoError& error);
