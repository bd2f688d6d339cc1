#pragma once

#include <QString>
#include <cstdint>

// What the source wizard yields after Finish, for the main window to load.
struct CSourceWizardResult {
    // 1 data file, 2 live SQL Server instance.
    int sourceKind = 0;

    // Data file road.
    QString dataFilePath;
    // The chosen folder followed by "TorTempData" and a separator; created by Finish.
    QString workFolderPath;
    // True for a SQL Server 2005/2008 file, false for SQL Server 2000.
    bool sql2005Format = true;

    // Live road.
    QString server;
    QString login;
    QString password;
    QString database;
    // The .udl file's connection string, for connection kind 3.
    QString udlConnectionString;
    // 0 Windows authentication, 1 SQL Server authentication, 3 .udl file.
    std::int32_t connectionKind = 0;
};
