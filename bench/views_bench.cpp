// Runs the three view builders (the "SharePoint" folder tree, the site tree and the "Document
// List" rows) on one generated content database into in-memory controls, by one road:
//   data: the parsed data file, as the data file road builds;
//   live: the same tables copied into SQLite, read through the SQLite ODBC driver;
//   tds: that SQLite database served by the TDS test server (tests/support/tds_server.py) and
//        read through FreeTDS's ODBC driver, as from SQL Server.
// Prints, tab-separated:
//   <road> <AllDocs rows> <grid rows> <tree items> <index pairs> <folder tree s> <site tree s>
//   <document list s> <builders s> <resident before the builders KiB>
//   <peak resident from the first builder on KiB> <process peak resident KiB>
// The difference of the two middle figures is what the builders and their controls hold at
// most on top of the parsed database (data road) or the open connection (live road). Rows whose
// site folder cell is empty are counted on standard error (0 for a generated database).

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "ConnectionStrings.h"
#include "DataViewer.h"
#include "FileManager.h"
#include "FileSizeSignal.h"
#include "Interface2K.h"
#include "LiveCopy.h"
#include "LiveDataViewer.h"
#include "Measures.h"
#include "MemoryViews.h"
#include "TdsServer.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {
struct Figures {
    double folderTree = 0, siteTree = 0, documentList = 0;
};

double Timed(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return Seconds(start);
}

std::size_t CountItems(const CMemoryTree& tree) {
    std::size_t count = 0;
    std::function<void(const std::vector<CMemoryTree::Item*>&)> walk = [&](const auto& items) {
        for (const CMemoryTree::Item* item : items) {
            ++count;
            walk(item->children);
        }
    };
    walk(tree.TopLevel());
    return count;
}

const CSqlTable* Table(const CSqlDataContainer& container, const char16_t* name) {
    return dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(name));
}

Figures RunDataRoad(const CSqlDataContainer& container, CDataViewer& viewer, CMemoryTree& tree,
                    CMemoryGrid& grid) {
    Figures figures;
    const CSqlTable* allDocs = Table(container, u"AllDocs");
    figures.folderTree = Timed([&] { viewer.BuildDirNameTree(allDocs, tree); });
    figures.siteTree = Timed([&] {
        BuildSiteTree(container, viewer, Table(container, u"Webs"), tree,
                      Table(container, u"AllLists"), allDocs);
    });
    figures.documentList = Timed([&] { FillDocumentGrid(container, viewer, tree, grid); });
    return figures;
}

Figures RunLiveRoad(CADODatabase& database, CLiveDataViewer& viewer, CMemoryTree& tree,
                    CMemoryGrid& grid) {
    Figures figures;
    CADORecordset recordset(database);
    figures.folderTree = Timed([&] {
        if (recordset.Open(u"AllDocs", recordset.GetConnection(), CADORecordset::openTable)) {
            viewer.BuildDirNameTree(&recordset, tree);
            recordset.Close();
        }
    });
    figures.siteTree = Timed([&] { viewer.BuildSiteTree(&recordset, tree); });
    figures.documentList = Timed([&] { viewer.FillDocumentGrid(&recordset, tree, grid); });
    return figures;
}

// The SQL login page's string for the TDS server.
std::u16string TdsServerConnectionString(const TdsServer& server) {
    return BuildSqlServerConnectionString(
        Utf8ToUtf16(server.DataSource()), Utf8ToUtf16(TdsServer::kLogin),
        Utf8ToUtf16(TdsServer::kPassword), Utf8ToUtf16(TdsServer::kDatabaseName));
}

int Usage() {
    std::cerr << "usage: views_bench --format 2000|2005 --road data|live|tds FILE.mdf\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    if (argc != 6 || std::strcmp(argv[1], "--format") != 0 || std::strcmp(argv[3], "--road") != 0)
        return Usage();
    const std::string format = argv[2], road = argv[4];
    if ((format != "2000" && format != "2005") ||
        (road != "data" && road != "live" && road != "tds"))
        return Usage();
    const fs::path dataFile = argv[5];

    const fs::path work =
        fs::temp_directory_path() / ("views_bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    CFileManager::SetWorkFolderProvider([&] { return TextFromPath(work) + kPathSeparator; });

    int status = 1;
    {
        auto container = std::make_unique<CSqlDataContainer>();
        container->m_strFilePath = TextFromPath(dataFile);
        CInterface2K::SetFileVersion(format == "2005");
        if (!CInterface2K().ParseFile(container.get())) {
            std::cerr << "views_bench: the data file does not parse\n";
        } else {
            const CSqlTable* allDocs = Table(*container, u"AllDocs");
            const std::uint64_t rows = allDocs ? allDocs->GetRecords() : 0;
            CMemoryTree tree;
            CMemoryGrid grid;
            Figures figures;
            std::size_t pairs = 0;
            long residentBefore = 0, buildersPeak = 0;
            bool ran = true;
            if (road == "data") {
                CDataViewer viewer;
                ResetResidentHighWater();
                residentBefore = ResidentHighWaterKiB();
                figures = RunDataRoad(*container, viewer, tree, grid);
                buildersPeak = ResidentHighWaterKiB();
                pairs = viewer.m_PathList.GetCount();
            } else {
                const std::u16string connection =
                    CopyToSqlite(*container, (work / "content.db").string());
                container.reset();  // the live road holds no parsed database
                TdsServer server;
                CADODatabase database;
                if (road == "tds" && !connection.empty() && !server.Start(work / "content.db")) {
                    std::cerr << "views_bench: " << server.Error() << "\n";
                    ran = false;
                } else {
                    ran = !connection.empty() &&
                          database.Open(road == "tds" ? TdsServerConnectionString(server)
                                                      : connection);
                    if (!ran && !connection.empty())
                        std::cerr << "views_bench: " << Utf16ToUtf8(database.GetLastErrorString())
                                  << "\n";
                }
                if (ran) {
                    CLiveDataViewer viewer;
                    ResetResidentHighWater();
                    residentBefore = ResidentHighWaterKiB();
                    figures = RunLiveRoad(database, viewer, tree, grid);
                    buildersPeak = ResidentHighWaterKiB();
                    pairs = viewer.m_PathList.GetCount();
                }
            }
            if (ran) {
                std::size_t emptySiteCells = 0;
                for (const auto& cells : grid.m_Rows)
                    if (cells.size() > 2 && !cells[2].hTreeItem) ++emptySiteCells;
                std::cerr << "rows without a site folder: " << emptySiteCells << "\n";
                const double total = figures.folderTree + figures.siteTree + figures.documentList;
                std::cout << road << '\t' << rows << '\t' << grid.m_Rows.size() << '\t'
                          << CountItems(tree) << '\t' << pairs << '\t' << figures.folderTree << '\t'
                          << figures.siteTree << '\t' << figures.documentList << '\t' << total
                          << '\t' << residentBefore << '\t' << buildersPeak << '\t'
                          << PeakResidentKiB() << '\n';
                status = 0;
            }
        }
    }
    std::error_code error;
    fs::remove_all(work, error);
    return status;
}
