#include "SiteTreeBuilder.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "TreePaths.h"

namespace {
const std::u16string kSiteTreeRoot = u"SharePoint Actual\\";

// A row already searched within one step: its id and title (views into the step's columns,
// which stay put while it runs) and whether it was placed.
struct SearchedRow {
    std::u16string_view id;
    std::u16string_view title;
    bool placed;
    bool operator==(const SearchedRow&) const = default;
};

struct SearchedRowHash {
    std::size_t operator()(const SearchedRow& row) const {
        const std::hash<std::u16string_view> hash;
        return hash(row.id) * 31 + hash(row.title) * 2 + (row.placed ? 1 : 0);
    }
};
using SearchedRows = std::unordered_set<SearchedRow, SearchedRowHash>;

}  // namespace

const StringArray CSiteTreeBuilder::kWebColumns = {u"Id", u"ParentWebId", u"Title"};
const StringArray CSiteTreeBuilder::kListColumns = {u"tp_WebId", u"tp_ID", u"tp_Title"};
const StringArray CSiteTreeBuilder::kDocColumns = {u"Id", u"LeafName", u"ListId", u"Type",
                                                   u"ParentId"};

CSiteTreeBuilder::CChainLink::CChainLink(CSiteTreeBuilder& builder, std::u16string_view key)
    : m_Builder(builder), m_Key(key) {
    m_Builder.m_Chain.insert(m_Key);
}

CSiteTreeBuilder::CChainLink::~CChainLink() {
    m_Builder.m_Chain.erase(m_Key);
}

CSiteTreeBuilder::CSiteTreeBuilder(CTreeItemPathList& index, std::u16string nullText,
                                   std::function<bool()> pollStop)
    : m_Index(index), m_strNullText(std::move(nullText)), m_PollStop(std::move(pollStop)) {}

void CSiteTreeBuilder::AddWebRow(std::span<std::u16string> row) {
    m_WebId.Add(row[0]);
    m_WebParents.Add(row[1]);
    m_WebTitle.Add(row[2]);
}

void CSiteTreeBuilder::AddListRow(std::span<std::u16string> row) {
    m_ListWebId.Add(row[0]);
    m_ListId.Add(row[1]);
    m_ListTitle.Add(row[2]);
}

void CSiteTreeBuilder::ReserveDocRows(std::size_t rows) {
    m_DocId.Reserve(rows);
    m_DocLeafName.Reserve(rows);
    m_DocIsFolder.reserve(rows);
}

void CSiteTreeBuilder::AddDocRow(std::span<std::u16string> row) {
    m_DocId.Add(row[0]);
    m_DocLeafName.Add(row[1]);
    m_DocListId.Add(row[2]);
    m_DocIsFolder.push_back(row[3] == u"1");
    m_DocParentId.Add(row[4]);
}

HTREEITEM CSiteTreeBuilder::Build(CTreeCtrl& tree) {
    DropDocumentsLeadingNowhere();
    // Every site, list and folder is placed, a folder mostly twice (under its list and again
    // under its parent folder): room for them all is made before the tables fill.
    const std::size_t folders =
        static_cast<std::size_t>(std::count(m_DocIsFolder.begin(), m_DocIsFolder.end(), true));
    const std::size_t keys = m_WebId.size() + m_ListId.size() + folders;
    ChildrenIn(tree).Reserve(keys + folders + 1);
    const CTreeItemPathList::CPausing pausing(m_Index, [this] { Stopped(); });
    m_Index.Reserve(keys, keys + folders);
    const HTREEITEM root = InsertTreePath(ChildrenIn(tree), kSiteTreeRoot, kDatabaseImage,
                                          kDatabaseImage, kSiteTreeItemData);
    // The top-level sites: those whose parent is the missing value, in row order.
    for (const std::size_t web : m_WebParents.RowsOf(m_strNullText)) {
        if (Stopped()) break;
        const std::u16string path = kSiteTreeRoot + std::u16string(m_WebTitle.At(web)) + u"\\";
        InsertTreePath(ChildrenIn(tree), path, kSiteImage, kSiteImage, kSiteTreeItemData);
        InsertChildNodes2(m_WebId.At(web), m_WebTitle, m_WebId, m_WebParents, path, tree, false);
        InsertChildNodes(m_WebId.At(web), m_ListWebId, m_ListId, m_ListTitle, path, tree, false);
    }
    return root;
}

bool CSiteTreeBuilder::InsertChildNodes2(std::u16string_view key, const CTextColumn& titleColumn,
                                         const CTextColumn& idColumn,
                                         const CParentColumn& parentColumn,
                                         const std::u16string& pathPrefix, CTreeCtrl& tree,
                                         bool folderMode) {
    if (Stopped() || !MayStep(key)) return false;
    const CParentColumn::CRows rows = parentColumn.RowsOf(key);
    // Most keys (every document's) lead to no row: no step to keep on the chain.
    if (rows.empty()) return true;
    const CChainLink link(*this, key);
    SearchedRows searched(rows.size());
    std::u16string path;  // one buffer for every row's path
    for (const std::size_t row : rows) {
        if (Stopped()) return true;
        const std::u16string_view id = idColumn.At(row);
        const std::u16string_view title = titleColumn.At(row);
        path.assign(pathPrefix).append(title).push_back(u'\\');
        if (!folderMode)
            Place(tree, path, kSiteImage, kSiteImage, id);
        else if (IsFolderRow(row))
            Place(tree, path, kFolderImage, kOpenFolderImage, id);
        // Rows are searched whether placed or not: documents find nothing in ordinary data, and
        // a key that no parent column names is not searched at all.
        if (!parentColumn.Names(id) && !m_ListWebId.Names(id)) continue;
        if (!searched.insert({id, title, false}).second) continue;
        InsertChildNodes2(id, titleColumn, idColumn, parentColumn, path, tree, folderMode);
        InsertChildNodes(id, m_ListWebId, m_ListId, m_ListTitle, path, tree, folderMode);
    }
    return true;
}

void CSiteTreeBuilder::InsertChildNodes(std::u16string_view key, const CParentColumn& parentColumn,
                                        const CTextColumn& idColumn, const CTextColumn& titleColumn,
                                        const std::u16string& pathPrefix, CTreeCtrl& tree,
                                        bool folderMode) {
    if (Stopped() || !MayStep(key)) return;
    const CParentColumn::CRows rows = parentColumn.RowsOf(key);
    // Most keys (every document's) lead to no row: no step to keep on the chain.
    if (rows.empty()) return;
    const CChainLink link(*this, key);
    SearchedRows searched(rows.size());
    std::u16string path;  // one buffer for every row's path
    for (const std::size_t row : rows) {
        if (Stopped()) return;
        const std::u16string_view id = idColumn.At(row);
        const std::u16string_view title = titleColumn.At(row);
        path.assign(pathPrefix).append(title).push_back(u'\\');
        const bool placed = !folderMode || IsFolderRow(row);
        if (placed) Place(tree, path, kFolderImage, kOpenFolderImage, id);
        // A key that no parent column of the steps below names (every document's) leads nowhere.
        if (!(folderMode && placed && m_DocParentId.Names(id)) && !m_DocListId.Names(id)) continue;
        if (!searched.insert({id, title, placed}).second) continue;
        // A folder stands directly under its list and again under its parent folder.
        if (folderMode && placed)
            InsertChildNodes2(id, m_DocLeafName, m_DocId, m_DocParentId, path, tree, true);
        InsertChildNodes(id, m_DocListId, m_DocId, m_DocLeafName, path, tree, true);
    }
}

void CSiteTreeBuilder::DropDocumentsLeadingNowhere() {
    std::vector<bool> dropped(m_DocId.size());
    for (std::size_t row = 0; row < m_DocId.size(); ++row) {
        // Millions of rows take longer than the window may stay frozen.
        if (row % kRowsPerPoll == 0 && Stopped()) break;
        const std::u16string_view id = m_DocId.At(row);
        dropped[row] = !IsFolderRow(row) && !m_DocParentId.Names(id) && !m_DocListId.Names(id) &&
                       !m_ListWebId.Names(id);
    }
    m_DocListId.Drop(dropped);
    m_DocParentId.Drop(dropped);
}

void CSiteTreeBuilder::ReleaseColumns() {
    for (CParentColumn* column : {&m_WebParents, &m_ListWebId, &m_DocListId, &m_DocParentId})
        column->Clear();
    std::vector<bool>().swap(m_DocIsFolder);
    for (CTextColumn* column :
         {&m_WebId, &m_WebTitle, &m_ListId, &m_ListTitle, &m_DocId, &m_DocLeafName})
        column->Clear();
}

bool CSiteTreeBuilder::MayStep(std::u16string_view key) const {
    return !key.empty() && key != u"NULL" && m_Chain.size() < kMaxDepth && !m_Chain.contains(key);
}

bool CSiteTreeBuilder::IsFolderRow(std::size_t row) const {
    return row < m_DocIsFolder.size() && m_DocIsFolder[row];
}

void CSiteTreeBuilder::Place(CTreeCtrl& tree, const std::u16string& path, int image,
                             int selectedImage, std::u16string_view key) {
    m_Index.Add(key,
                InsertTreePath(ChildrenIn(tree), path, image, selectedImage, kSiteTreeItemData));
}

CTreeChildLookup& CSiteTreeBuilder::ChildrenIn(CTreeCtrl& tree) {
    if (!m_Children || &m_Children->Tree() != &tree)
        m_Children.emplace(tree, [this] { Stopped(); });
    return *m_Children;
}
