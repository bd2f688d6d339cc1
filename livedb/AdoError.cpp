#include "AdoError.h"

#include <cstdio>

#include "TextUtil.h"

namespace {

std::u16string HexCode(const char* format, std::uint32_t code) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long>(code));
    return AsciiToUtf16(buffer);
}

}  // namespace

CAdoError MakeAdoError(std::uint32_t code, std::u16string_view source) {
    CAdoError error{code, std::u16string(source), {}};
    switch (code) {
        case kAdoErrorItemNotFound:
            error.m_strDescription =
                u"Item cannot be found in the collection corresponding to the requested name or "
                u"ordinal.";
            break;
        case kAdoErrorNoCurrentRecord:
            error.m_strDescription =
                u"Either BOF or EOF is True, or the current record has been deleted. Requested "
                u"operation requires a current record.";
            break;
        case kAdoErrorObjectClosed:
            error.m_strDescription = u"Operation is not allowed when the object is closed.";
            break;
        case kAdoErrorProviderNotFound:
            error.m_strDescription = u"Provider cannot be found. It may not be properly installed.";
            break;
        case kAdoErrorPointer:
            error.m_strDescription = u"Invalid pointer";
            break;
        default:
            error.m_strDescription = AdoErrorCodeMeaning(code);
            break;
    }
    return error;
}

std::u16string AdoErrorCodeMeaning(std::uint32_t code) {
    switch (code) {
        case kAdoErrorFail:
            return u"Unspecified error";
        case kAdoErrorPointer:
            return u"Invalid pointer";
        case kAdoErrorInvalidArgument:
            return u"The parameter is incorrect.";
        default:
            break;
    }
    if (code >= 0x80040200 && code <= 0x8004FFFF)
        return u"IDispatch error #" + AsciiToUtf16(std::to_string(code - 0x80040200));
    return HexCode("Unknown error 0x%0lX", code);
}

std::u16string FormatAdoErrorReport(std::u16string_view title, const CAdoError& error) {
    std::u16string report(title);
    report += u"\n\tCode = " + HexCode("%08lx", error.m_nCode);
    report += u"\n\tCode meaning = " + AdoErrorCodeMeaning(error.m_nCode);
    report += u"\n\tSource = " + (error.m_strSource.empty() ? u"(null)" : error.m_strSource);
    report += u"\n\tDescription = " +
              (error.m_strDescription.empty() ? u"(null)" : error.m_strDescription);
    report += u"\n";
    return report;
}
