#pragma once

#include <QString>

// The connection string of a Microsoft Data Link (.udl) file: its first line that begins
// "PROVIDER=SQLOLEDB" without regard to case, with its own letter case and without line
// breaks; empty when there is none or the file cannot be read. The file is read as UTF-16
// little-endian text, as the Data Link dialog writes it; an empty line ends the reading.
QString ReadUdlConnectionString(const QString& path);
