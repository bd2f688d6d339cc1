// Save SharePoint Database on the live road: a content database of DOCUMENTS documents of SIZE
// bytes each (two streams apiece, the newer one saved), and with --large BYTES one more document
// of that size, served by the TDS test server and read through FreeTDS's ODBC driver. With
// --size-differs N the first N documents' "Size" is one more than their content's length; with
// --product-version VERSION the server plays that SQL Server version (8.00.2039: SQL Server 2000,
// whose large values are read through their text pointers in a transaction). Prints,
// tab-separated:
//   save <documents> <written> <bytes> <seconds to the first document> <wall seconds> <peak KiB>
// where the peak is the process's resident high-water mark during the save, then
//   queries <statements the save sent the server> <documents skipped>
//   large <bytes> same|differs
// for the large document, compared byte for byte. With --aggregate SECONDS it first times a
// query that picks each document's newest stream with an aggregate sub-query, as Save did before
// (at most SECONDS):
//   aggregate <seconds to its first row, or the timeout> <its answer>
// The database is built by Python's sqlite3 in a process of its own, so that its memory is not
// counted. Working files go under the system temp folder (TMPDIR) and are removed at the end.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "ConnectionStrings.h"
#include "DocumentSaver.h"
#include "Measures.h"
#include "TdsServer.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

// The large document's bytes: blocks of a length prime to every piece size, each opening with
// its number, so that a piece out of place or lost shows.
constexpr std::size_t kBlock = 1000003;

std::uint8_t LargeByte(std::uint64_t at) {
    const std::uint64_t block = at / kBlock, in = at % kBlock;
    if (in < 8) return static_cast<std::uint8_t>(block >> (8 * in));
    return static_cast<std::uint8_t>(in * 7 + 3);
}

const char kBuildScript[] = R"py(
import sqlite3, struct, sys
path, count, size, large = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
differs = int(sys.argv[5])
db = sqlite3.connect(path)
db.execute("CREATE TABLE AllDocs (Id uniqueidentifier, DirName nvarchar(256), LeafName "
           "nvarchar(128), DocFlags int, TimeLastModified datetime, Size int)")
db.execute("CREATE TABLE AllDocStreams (Id uniqueidentifier, InternalVersion int, Content image)")
body = bytes((i * 31 + 7) & 0xFF for i in range(size))
def key(i):
    return "%08X-0000-4000-8000-%012X" % (i, i)
def docs():
    for i in range(count):
        yield (key(i), "docs/%d" % (i // 1000), "doc%d.bin" % i, 0x144, "2009-04-01 17:45:07",
               size + 1 if i < differs else size)
def streams():
    for i in range(count):
        yield (key(i), 1, body[::-1])
        yield (key(i), 2, body)
db.executemany("INSERT INTO AllDocs VALUES (?, ?, ?, ?, ?, ?)", docs())
db.executemany("INSERT INTO AllDocStreams VALUES (?, ?, ?)", streams())
if large:
    block = bytes((i * 7 + 3) & 0xFF for i in range(BLOCK))
    parts = []
    for n in range((large + BLOCK - 1) // BLOCK):
        parts.append(struct.pack("<Q", n) + block[8:])
    data = b"".join(parts)[:large]
    db.execute("INSERT INTO AllDocs VALUES (?, 'large', 'large.bin', 324, '2009-04-01 17:45:07', ?)",
               (key(count), large))
    db.execute("INSERT INTO AllDocStreams VALUES (?, 1, ?)", (key(count), data))
db.commit()
)py";

class CFirstDocument : public IProgressBar {
public:
    void SetRange(int) override {}
    void SetPos(int position) override {
        if (position == 1) seconds = Seconds(start);
    }
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double seconds = -1;
};

bool SameAsLarge(const fs::path& file, std::uint64_t size) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    std::uint64_t at = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        for (std::streamsize i = 0; i < in.gcount(); ++i, ++at)
            if (static_cast<std::uint8_t>(buffer[i]) != LargeByte(at)) return false;
    }
    return at == size;
}

// The batches of SQL in the server's log, which holds a batch a line.
std::size_t Batches(const std::string& log) {
    std::size_t count = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind("batch: ", 0) == 0 ? 1 : 0;
    return count;
}

int Usage() {
    std::cerr << "usage: live_save_bench --documents N --document-size BYTES [--large BYTES] "
                 "[--size-differs N] [--aggregate SECONDS] [--product-version VERSION]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long documents = -1, size = -1, large = 0, aggregate = 0, differs = 0;
    std::vector<std::string> serverOptions;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const long long value = std::atoll(argv[i + 1]);
        if (option == "--product-version")
            serverOptions = {option, argv[i + 1]};
        else if (option == "--documents")
            documents = value;
        else if (option == "--document-size")
            size = value;
        else if (option == "--large")
            large = value;
        else if (option == "--aggregate")
            aggregate = value;
        else if (option == "--size-differs")
            differs = value;
        else
            return Usage();
    }
    if (argc % 2 == 0 || documents < 0 || size < 0 || large < 0 || differs < 0) return Usage();

    const fs::path work =
        fs::temp_directory_path() / ("live_save_bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(work / "saved");
    int status = 1;
    {
        std::string script = kBuildScript;
        for (std::size_t at; (at = script.find("BLOCK")) != std::string::npos;)
            script.replace(at, 5, std::to_string(kBlock));
        std::ofstream(work / "build.py") << script;
        const std::string command = "python3 '" + (work / "build.py").string() + "' '" +
                                    (work / "content.db").string() + "' " +
                                    std::to_string(documents) + " " + std::to_string(size) + " " +
                                    std::to_string(large) + " " + std::to_string(differs);
        TdsServer server;
        CADODatabase database;
        if (std::system(command.c_str()) != 0) {
            std::cerr << "live_save_bench: the database could not be built\n";
        } else if (!server.Start(work / "content.db", serverOptions)) {
            std::cerr << "live_save_bench: " << server.Error() << "\n";
        } else if (!database.Open(
                       BuildSqlServerConnectionString(Utf8ToUtf16(server.DataSource()),
                                                      Utf8ToUtf16(TdsServer::kLogin),
                                                      Utf8ToUtf16(TdsServer::kPassword),
                                                      Utf8ToUtf16(TdsServer::kDatabaseName)) +
                       u";General Timeout=" +
                       AsciiToUtf16(std::to_string(aggregate > 0 ? aggregate : 0)))) {
            std::cerr << "live_save_bench: " << Utf16ToUtf8(database.GetLastErrorString()) << "\n";
        } else {
            if (aggregate > 0) {
                CADORecordset old(database);
                const auto start = std::chrono::steady_clock::now();
                const bool opened = old.Open(
                    u"SELECT s.[Id], s.[Content] FROM [AllDocStreams] s WHERE s.[InternalVersion] "
                    u"= (SELECT MAX(m.[InternalVersion]) FROM [AllDocStreams] m WHERE m.[Id] = "
                    u"s.[Id])",
                    database.GetConnection(), CADORecordset::openQuery);
                std::cout << "aggregate\t" << Seconds(start) << '\t'
                          << (opened ? "first row" : Utf16ToUtf8(old.GetFailureText())) << '\n';
                old.Close();
                if (database.GetConnection()->IsLost()) database.Open();
            }
            CDocumentSaver saver(TextFromPath(work / "saved"));
            CFirstDocument first;
            saver.m_pProgress = &first;
            const std::size_t batchesBefore = Batches(server.ReceivedBatches());
            ResetResidentHighWater();
            const auto start = std::chrono::steady_clock::now();
            first.start = start;
            const bool whole = saver.SaveFromLiveDatabase(database.GetConnection());
            const double seconds = Seconds(start);
            const long peak = ResidentHighWaterKiB();
            const CDocumentSaveSummary& summary = saver.GetSummary();
            std::cout << "save\t" << summary.m_nDocuments << '\t' << summary.m_nWritten << '\t'
                      << summary.m_nBytes << '\t' << first.seconds << '\t' << seconds << '\t'
                      << peak << '\n';
            std::cout << "queries\t" << Batches(server.ReceivedBatches()) - batchesBefore << '\t'
                      << summary.m_Skipped.size() << '\n';
            if (large > 0)
                std::cout << "large\t" << large << '\t'
                          << (SameAsLarge(work / "saved" / "large" / "large.bin",
                                          static_cast<std::uint64_t>(large))
                                  ? "same"
                                  : "differs")
                          << '\n';
            status = whole ? 0 : 1;
            if (!whole) std::cerr << summary.CountsText();
        }
    }
    std::error_code error;
    fs::remove_all(work, error);
    return status;
}
