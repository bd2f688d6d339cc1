#include "SharePointSample.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "Values.h"

namespace mdfw {
namespace {

// Site, web and list ids of the sample; documents and folders get numbered ids.
constexpr std::uint32_t kFolderIds = 0xF0000000;
constexpr std::uint32_t kDocumentIds = 0xD0000000;
const std::string kSiteId = "6E6A7D59-5C9B-4C2C-9A3E-1F0D2E3B4A5C";

// "AllDocs" flags: a document is a row with both bits; folders carry neither.
constexpr std::int32_t kDocFlagsDocument = 0x100 | 0x40 | 0x4;
// "AllDocs" Type: 0 a file, 1 a folder.
constexpr std::uint8_t kFile = 0, kFolder = 1;
// "AllLists" base types and templates: a generic list and a document library.
constexpr std::int32_t kGenericList = 0, kDocumentLibrary = 1;
constexpr std::int32_t kCustomListTemplate = 100, kDocLibTemplate = 101;
// SharePoint keeps UI versions as major * 512 + minor.
constexpr std::int32_t kMajorVersion = 512;

ColumnDef NotNull(ColumnDef column) {
    column.bNullable = false;
    return column;
}

std::optional<Bytes> G(const std::string& guid) {
    return Guid(guid);
}

std::string Join(const std::string& dir, const std::string& leaf) {
    return dir.empty() ? leaf : dir + "/" + leaf;
}

}  // namespace

Bytes SampleContent(const std::string& name, std::uint64_t size) {
    Bytes content;
    content.reserve(size);
    std::uint64_t line = 0;
    while (content.size() < size) {
        const std::string text = name + " line " + std::to_string(line++) + "\r\n";
        for (char c : text) {
            if (content.size() == size) break;
            content.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return content;
}

namespace {

// Writes webs, lists, folders and documents into the four tables and keeps the summary.
class CSiteBuilder {
public:
    CSiteBuilder(MdfFormat format, const std::filesystem::path& path) : m_Writer(format, path) {
        for (const TableDef& table : SharePointTables(format))
            m_Writer.AddTable(table);
    }

    struct Web {
        std::string id;
        std::string url;
        int depth;
    };
    struct Folder {
        std::string id;
        std::string webId;
        std::string listId;
        std::string path;  // DirName + "/" + LeafName
        int depth;
    };

    Web AddWeb(const std::string& id, const std::string& url, const std::string& title,
               const Web* parent, const char* description) {
        Web web{id, url, parent ? parent->depth + 1 : 0};
        m_Writer.AppendRow(
            kWebs,
            {G(id), G(kSiteId), NVarChar(url), parent ? G(parent->id) : std::nullopt,
             NVarChar(title), description ? NText(description) : std::nullopt,
             DateTime(2009, 3, 2, 9, 30), Int(1), Int(1033), Int(1), G(parent ? parent->id : id)});
        Line(web.depth, "Web \"" + title + "\" url \"" + url + "\"");
        // The web's own folder row.
        const std::string dir = parent ? parent->url : "";
        const std::string leaf =
            parent ? url.substr(parent->url.empty() ? 0 : parent->url.size() + 1) : "";
        AllDocsRow(NumberedGuid(kFolderIds, m_nNextId++), dir, leaf, id, std::nullopt, kFolder,
                   std::nullopt, std::nullopt, NumberedGuid(kFolderIds, 0), 1, false);
        return web;
    }

    Folder AddList(const Web& web, const std::string& listId, const std::string& title,
                   std::int32_t baseType, const char* description) {
        const std::string rootId = NumberedGuid(kFolderIds, m_nNextId++);
        const std::int32_t itemCount = 0;
        m_Writer.AppendRow(
            kAllLists, {G(web.id), G(listId), NVarChar(title),
                        description ? NText(description) : std::nullopt, G(rootId), Int(baseType),
                        Int(baseType == kDocumentLibrary ? kDocLibTemplate : kCustomListTemplate),
                        DateTime(2009, 3, 2, 10, 0), Int(itemCount), Int(1)});
        Line(web.depth + 1,
             std::string(baseType == kDocumentLibrary ? "Library" : "List") + " \"" + title + "\"");
        AllDocsRow(rootId, web.url, title, web.id, listId, kFolder, std::nullopt, std::nullopt,
                   NumberedGuid(kFolderIds, 0), 1, false);
        return Folder{rootId, web.id, listId, Join(web.url, title), web.depth + 1};
    }

    Folder AddFolder(const Folder& parent, const std::string& name) {
        const std::string id = NumberedGuid(kFolderIds, m_nNextId++);
        AllDocsRow(id, parent.path, name, parent.webId, parent.listId, kFolder, std::nullopt,
                   Int(0), parent.id, 1, false);
        Line(parent.depth + 1, "Folder \"" + name + "\"");
        return Folder{id, parent.webId, parent.listId, Join(parent.path, name), parent.depth + 1};
    }

    // A document with its content; versions > 1 keep their earlier contents as older streams.
    void AddDocument(const Folder& folder, const std::string& name, std::uint64_t size,
                     int versions = 1, bool recycled = false, bool listed = true) {
        const std::string id = NumberedGuid(kDocumentIds, m_nNextId++);
        AllDocsRow(id, folder.path, name, folder.webId, folder.listId, kFile,
                   Int(static_cast<std::int32_t>(size)), Int(kDocFlagsDocument), folder.id,
                   versions, recycled);
        for (int v = 1; v <= versions; ++v) {
            const std::uint64_t streamSize =
                v == versions ? size : size / 2 + static_cast<std::uint64_t>(v);
            m_Writer.AppendRow(
                kAllDocStreams,
                {G(id), G(kSiteId), Int(v * kMajorVersion),
                 SampleContent(Join(folder.path, name) + " v" + std::to_string(v), streamSize)});
        }
        if (listed && !recycled) m_Summary.documents.push_back({folder.path, name, size});
    }

    // A document deleted from the table: its record stays on the page as a ghost.
    void AddDeletedDocument(const Folder& folder, const std::string& name) {
        const Row row =
            DocRow(NumberedGuid(kDocumentIds, m_nNextId++), folder.path, name, folder.webId,
                   folder.listId, kFile, Int(10), Int(kDocFlagsDocument), folder.id, 1, false);
        m_Writer.AppendRow(kAllDocs, row, true);
    }

    SampleSummary Finish() {
        m_Writer.Finish();
        return m_Summary;
    }

    static constexpr std::size_t kWebs = 0, kAllLists = 1, kAllDocs = 2, kAllDocStreams = 3;

private:
    Row DocRow(const std::string& id, const std::string& dir, const std::string& leaf,
               const std::string& webId, const std::optional<std::string>& listId,
               std::uint8_t type, std::optional<Bytes> size, std::optional<Bytes> flags,
               const std::string& parentId, int versions, bool recycled) {
        const bool file = type == kFile;
        return {G(id),
                G(kSiteId),
                NVarChar(dir),
                NVarChar(leaf),
                G(webId),
                listId ? G(*listId) : std::nullopt,
                file ? Int(static_cast<std::int32_t>(m_nNextId)) : std::nullopt,
                TinyInt(type),
                size,
                file ? Int(64) : std::nullopt,
                file ? Int(versions) : std::nullopt,
                Int(versions * kMajorVersion),
                file ? Bit(false) : std::nullopt,
                flags,
                file && leaf.ends_with(".docx") ? NVarChar("Word.Document") : std::nullopt,
                DateTime(2009, 3, 3, 8, 0, static_cast<int>(m_nNextId % 60)),
                DateTime(2009, 4, 1, 17, 45, static_cast<int>(m_nNextId % 60)),
                type == kFolder && leaf.empty() ? NVarChar("SiteTemplates\\STS\\default.aspx")
                                                : std::nullopt,
                file ? std::nullopt : NVarChar(""),
                G(parentId),
                recycled ? Binary(Guid(NumberedGuid(0xDE1E7ED0, m_nNextId))) : Binary({}),
                TinyInt(1),
                versions > 1 ? NVarChar("Reviewed and approved") : std::nullopt};
    }

    void AllDocsRow(const std::string& id, const std::string& dir, const std::string& leaf,
                    const std::string& webId, const std::optional<std::string>& listId,
                    std::uint8_t type, std::optional<Bytes> size, std::optional<Bytes> flags,
                    const std::string& parentId, int versions, bool recycled) {
        m_Writer.AppendRow(kAllDocs, DocRow(id, dir, leaf, webId, listId, type, std::move(size),
                                            std::move(flags), parentId, versions, recycled));
        ++m_Summary.allDocsRows;
    }

    void Line(int depth, const std::string& text) {
        m_Summary.siteTree.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') + text);
    }

    CMdfWriter m_Writer;
    SampleSummary m_Summary;
    std::uint64_t m_nNextId = 1;
};

}  // namespace

std::vector<TableDef> SharePointTables(MdfFormat format) {
    using namespace xtype;
    TableDef webs{
        "Webs",
        {NotNull(Col("Id", kUniqueIdentifier, 16)), NotNull(Col("SiteId", kUniqueIdentifier, 16)),
         NotNull(Col("FullUrl", kNVarChar, 512)), Col("ParentWebId", kUniqueIdentifier, 16),
         Col("Title", kNVarChar, 510), Col("Description", kNText, 16),
         NotNull(Col("TimeCreated", kDateTime, 8)), NotNull(Col("WebTemplate", kInt, 4)),
         NotNull(Col("Language", kInt, 4)), Col("Author", kInt, 4),
         NotNull(Col("FirstUniqueAncestorWebId", kUniqueIdentifier, 16))}};
    TableDef lists{
        "AllLists",
        {NotNull(Col("tp_WebId", kUniqueIdentifier, 16)),
         NotNull(Col("tp_ID", kUniqueIdentifier, 16)), NotNull(Col("tp_Title", kNVarChar, 510)),
         Col("tp_Description", kNText, 16), NotNull(Col("tp_RootFolder", kUniqueIdentifier, 16)),
         NotNull(Col("tp_BaseType", kInt, 4)), NotNull(Col("tp_ServerTemplate", kInt, 4)),
         NotNull(Col("tp_Created", kDateTime, 8)), NotNull(Col("tp_ItemCount", kInt, 4)),
         Col("tp_Author", kInt, 4)}};
    TableDef docs{"AllDocs",
                  {NotNull(Col("Id", kUniqueIdentifier, 16)),
                   NotNull(Col("SiteId", kUniqueIdentifier, 16)),
                   NotNull(Col("DirName", kNVarChar, 512)),
                   NotNull(Col("LeafName", kNVarChar, 256)),
                   NotNull(Col("WebId", kUniqueIdentifier, 16)),
                   Col("ListId", kUniqueIdentifier, 16),
                   Col("DoclibRowId", kInt, 4),
                   NotNull(Col("Type", kTinyInt, 1)),
                   Col("Size", kInt, 4),
                   Col("MetaInfoSize", kInt, 4),
                   Col("Version", kInt, 4),
                   NotNull(Col("UIVersion", kInt, 4)),
                   Col("Dirty", kBit, 1),
                   Col("DocFlags", kInt, 4),
                   Col("ProgId", kNVarChar, 510),
                   NotNull(Col("TimeCreated", kDateTime, 8)),
                   NotNull(Col("TimeLastModified", kDateTime, 8)),
                   Col("SetupPath", kNVarChar, 510),
                   Col("SetupPathUser", kNVarChar, 510),
                   NotNull(Col("ParentId", kUniqueIdentifier, 16)),
                   NotNull(Col("DeleteTransactionId", kVarBinary, 16)),
                   NotNull(Col("Level", kTinyInt, 1)),
                   Col("CheckinComment", kNVarChar, 2046)}};
    TableDef streams{
        "AllDocStreams",
        {NotNull(Col("Id", kUniqueIdentifier, 16)), NotNull(Col("SiteId", kUniqueIdentifier, 16)),
         NotNull(Col("InternalVersion", kInt, 4)),
         format == MdfFormat::Sql2000 ? Col("Content", kImage, 16)
                                      : Col("Content", kVarBinary, -1)}};
    return {webs, lists, docs, streams};
}

SampleSummary WriteSharePointSample(MdfFormat format, const std::filesystem::path& path) {
    CSiteBuilder site(format, path);
    const auto root = site.AddWeb("B1A2C3D4-0001-4000-8000-000000000001", "", "Contoso Portal",
                                  nullptr, "The intranet portal of Contoso.");

    const auto rootDocs = site.AddList(root, "C1000000-0001-4000-8000-000000000001",
                                       "Shared Documents", kDocumentLibrary, nullptr);
    site.AddDocument(rootDocs, "Welcome.docx", 23456, 2);
    site.AddDocument(rootDocs, "Logo.png", 4821);
    const auto archive = site.AddFolder(rootDocs, "Archive");
    site.AddDocument(archive, "Annual Report 2008.pdf", 1536 * 1024 + 77);
    const auto archive2007 = site.AddFolder(archive, "2007");
    site.AddDocument(archive2007, "Budget 2007.xlsx", 61440);
    site.AddDocument(archive2007, "empty.txt", 0);
    site.AddDeletedDocument(archive2007, "Removed.txt");
    site.AddList(root, "C1000000-0002-4000-8000-000000000002", "Announcements", kGenericList,
                 "News for everyone.");

    const auto hr = site.AddWeb("B1A2C3D4-0002-4000-8000-000000000002", "hr", "Human Resources",
                                &root, nullptr);
    const auto hrDocs = site.AddList(hr, "C1000000-0003-4000-8000-000000000003", "Shared Documents",
                                     kDocumentLibrary, nullptr);
    const auto policies = site.AddList(hr, "C1000000-0004-4000-8000-000000000004", "Policies",
                                       kDocumentLibrary, "Company policies.");
    site.AddDocument(hrDocs, "Org Chart.vsd", 180000);
    site.AddDocument(hrDocs, "Old Form.doc", 9000, 1, true);
    const auto leave = site.AddFolder(policies, "Leave");
    site.AddDocument(leave, "Leave Policy.docx", 40960, 3);
    site.AddDocument(leave, "Holiday Calendar.xlsx", 12000);

    const auto projects = site.AddWeb("B1A2C3D4-0003-4000-8000-000000000003", "projects",
                                      "Projects", &root, "Project team sites.");
    const auto projectDocs = site.AddList(projects, "C1000000-0005-4000-8000-000000000005",
                                          "Shared Documents", kDocumentLibrary, nullptr);
    const auto alpha = site.AddFolder(projectDocs, "Alpha");
    const auto specifications = site.AddFolder(alpha, "Specifications");
    site.AddDocument(specifications, "Design.pdf", 3 * 1024 * 1024 + 5);
    site.AddDocument(specifications, "notes.txt", 300);
    site.AddDocument(alpha, "Plan.mpp", 70000);
    return site.Finish();
}

SampleSummary WriteAwkwardNamesSample(MdfFormat format, const std::filesystem::path& path) {
    CSiteBuilder site(format, path);
    const auto root =
        site.AddWeb("B1A2C3D4-0001-4000-8000-000000000001", "", "Contoso Portal", nullptr, nullptr);
    const auto docs = site.AddList(root, "C1000000-0001-4000-8000-000000000001", "Shared Documents",
                                   kDocumentLibrary, nullptr);
    CSiteBuilder::Folder siteRoot = docs;
    siteRoot.path.clear();
    site.AddDocument(siteRoot, "root.txt", 100);
    site.AddDocument(docs, "", 200);
    site.AddDocument(docs, std::string("nul\0name.txt", 12), 300);
    site.AddDocument(docs, "Clash", 400);
    site.AddDocument(site.AddFolder(docs, "Clash"), "inside.txt", 500);
    site.AddDocument(site.AddFolder(docs, "Taken"), "first.txt", 600);
    site.AddDocument(docs, "Taken", 700);
    return site.Finish();
}

void WriteSampleExpectations(const SampleSummary& summary, const std::filesystem::path& folder) {
    std::ofstream tree(folder / "expected-sitetree.txt", std::ios::binary);
    tree << "# Webs, lists and folders of the sample, in the order of their rows.\n";
    for (const std::string& line : summary.siteTree)
        tree << line << '\n';
    std::ofstream documents(folder / "expected-documents.txt", std::ios::binary);
    documents << "# Documents of the sample (\"AllDocs\" rows whose DocFlags have 0x100 and "
                 "0x40): DirName<TAB>LeafName<TAB>Size\n";
    for (const SampleDocument& doc : summary.documents)
        documents << doc.dirName << '\t' << doc.leafName << '\t' << doc.size << '\n';
    if (!tree || !documents) throw std::runtime_error("cannot write the expected files");
}

std::optional<LargeLayout> ParseLayout(const std::string& name) {
    if (name == "spread") return LargeLayout::Spread;
    if (name == "deep") return LargeLayout::Deep;
    if (name == "flat") return LargeLayout::Flat;
    if (name == "wide") return LargeLayout::Wide;
    return std::nullopt;
}

SampleSummary WriteLargeSharePoint(MdfFormat format, const std::filesystem::path& path,
                                   std::uint64_t documents, std::uint32_t documentSize,
                                   LargeLayout layout) {
    CSiteBuilder site(format, path);
    const auto root = site.AddWeb("B1A2C3D4-0001-4000-8000-000000000001", "", "Contoso Portal",
                                  nullptr, "Generated content database.");
    std::vector<CSiteBuilder::Folder> folders;
    if (layout == LargeLayout::Flat || layout == LargeLayout::Wide) {
        const auto library = site.AddList(root, NumberedGuid(0xC1000000, 10), "Shared Documents",
                                          kDocumentLibrary, nullptr);
        const std::uint64_t count =
            layout == LargeLayout::Flat ? 1 : std::max<std::uint64_t>(1, documents);
        for (std::uint64_t f = 0; f < count; ++f)
            folders.push_back(site.AddFolder(
                library, layout == LargeLayout::Flat ? "All" : "Folder " + std::to_string(f)));
    } else {
        constexpr std::uint64_t kWebs = 20, kFoldersPerWeb = 50, kChainDepth = 10;
        for (std::uint64_t w = 0; w < kWebs; ++w) {
            const auto web =
                site.AddWeb(NumberedGuid(0xB1A20000, w + 10), "site" + std::to_string(w),
                            "Site " + std::to_string(w), &root, nullptr);
            const auto library = site.AddList(web, NumberedGuid(0xC1000000, w + 10),
                                              "Shared Documents", kDocumentLibrary, nullptr);
            for (std::uint64_t f = 0; f < kFoldersPerWeb; ++f) {
                // A deep chain starts again at the library every kChainDepth folders.
                const bool nested = layout == LargeLayout::Deep && f % kChainDepth != 0;
                folders.push_back(site.AddFolder(nested ? folders.back() : library,
                                                 "Folder " + std::to_string(f)));
            }
        }
    }
    for (std::uint64_t d = 0; d < documents; ++d)
        site.AddDocument(folders[d % folders.size()], "Document " + std::to_string(d) + ".docx",
                         documentSize, 1, false, false);
    return site.Finish();
}

}  // namespace mdfw
