#pragma once

#include "SqlDataContainer.h"

// The engine's entry: turns a data file into a filled container and a record file per user
// table.
class CInterface2K {
public:
    CInterface2K() = default;
    virtual ~CInterface2K() = default;

    // The page format of the next parse: false SQL Server 2000, true SQL Server 2005/2008.
    static void SetFileVersion(bool bVersion2005);
    // Asks the running parse to stop; always true.
    static bool SetStopParsing();
    // Reads the catalog with the reader of the file's page format, then every user table's
    // rows, in object-list order. True when the catalog was read and the table loop ran to its
    // end; false when the catalog reader failed or a stop was seen. A table that could not be
    // read whole keeps what could be read, and the loop goes on.
    bool ParseFile(CSqlDataContainer* container);
};
