#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mdfw {

// The page formats the writer produces: the catalog layout and the page protection differ.
enum class MdfFormat { Sql2000, Sql2005, Sql2008 };

// The database version numbers the boot page carries.
inline std::uint16_t DatabaseVersion(MdfFormat format) {
    switch (format) {
        case MdfFormat::Sql2000:
            return 539;
        case MdfFormat::Sql2005:
            return 611;
        case MdfFormat::Sql2008:
            return 655;
    }
    return 0;
}

inline std::optional<MdfFormat> ParseFormat(const std::string& text) {
    if (text == "2000") return MdfFormat::Sql2000;
    if (text == "2005") return MdfFormat::Sql2005;
    if (text == "2008") return MdfFormat::Sql2008;
    return std::nullopt;
}

inline const char* FormatName(MdfFormat format) {
    switch (format) {
        case MdfFormat::Sql2000:
            return "2000";
        case MdfFormat::Sql2005:
            return "2005";
        case MdfFormat::Sql2008:
            return "2008";
    }
    return "";
}

}  // namespace mdfw
