#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The two connection tests the SQL login page runs before the wizard may finish. They default
// to the live database layer's tests; a test, or a main window that wants its own, replaces
// them. On failure each puts the provider's description of the error into `description`.
struct CConnectionTester {
    using StringTest =
        std::function<bool(const std::u16string& connectionString, std::u16string& description)>;
    using FieldsTest = std::function<bool(
        const std::u16string& server, const std::u16string& login, const std::u16string& password,
        const std::u16string& database, std::int32_t kind, std::u16string& description)>;

    CConnectionTester();

    StringTest testConnectionString;
    FieldsTest testConnection;
};
