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
    // Checks the boot page's database version against the chosen page format, reads the
    // catalog with the reader of that format, then every user table's rows, in object-list
    // order. True when everything was read: false when the file is in the other format (not
    // parsed), when the catalog reader failed or found none of its system tables, when a user
    // table could not be read whole, or when a stop was seen. What was read is kept either way,
    // and the container's parse report says what failed and why. The page directory answers
    // the catalog from the front of the file; when the rest of the file proves an answer wrong,
    // everything is read a second time with exact answers.
    bool ParseFile(CSqlDataContainer* container);

private:
    // One reading of the catalog and the user tables, with the page directory as it answers.
    bool ParseCatalogAndTables(CSqlDataContainer* container);
};
