#include "SiteTreeBuilder.h"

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

// A column shorter than its parent column reads as the empty text past its end.
const std::u16string& At(const StringArray& column, std::size_t row) {
    static const std::u16string empty;
    return row < column.size() ? column[row] : empty;
}
}  // namespace

void SplitColumns(StringArray&& output, const std::vector<StringArray*>& columns,
                  const std::function<void()>& perRow) {
    if (columns.empty()) return;
    for (StringArray* column : columns)
        column->reserve(column->size() + output.size() / columns.size());
    for (std::size_t at = 0; at + columns.size() <= output.size(); at += columns.size()) {
        for (std::size_t j = 0; j < columns.size(); ++j)
            columns[j]->push_back(std::move(output[at + j]));
        if (perRow) perRow();
    }
    // The texts have moved into the columns: the output's slots go, not to be held twice.
    StringArray().swap(output);
}

CSiteTreeBuilder::CChainLink::CChainLink(CSiteTreeBuilder& builder, const std::u16string& key)
    : m_Builder(builder), m_strKey(key) {
    m_Builder.m_Chain.insert(m_strKey);
}

CSiteTreeBuilder::CChainLink::~CChainLink() {
    m_Builder.m_Chain.erase(m_strKey);
}

CSiteTreeBuilder::CSiteTreeBuilder(CTreeItemPathList& index, std::u16string nullText,
                                   std::function<bool()> pollStop)
    : m_Index(index), m_strNullText(std::move(nullText)), m_PollStop(std::move(pollStop)) {}

HTREEITEM CSiteTreeBuilder::Build(CTreeCtrl& tree) {
    const HTREEITEM root = InsertTreePath(ChildrenIn(tree), kSiteTreeRoot, kDatabaseImage,
                                          kDatabaseImage, kSiteTreeItemData);
    for (std::size_t web = 0; web < m_WebId.size(); ++web) {
        if (Stopped()) break;
        if (At(m_WebParentId, web) != m_strNullText) continue;
        const std::u16string path = kSiteTreeRoot + At(m_WebTitle, web) + u"\\";
        InsertTreePath(ChildrenIn(tree), path, kSiteImage, kSiteImage, kSiteTreeItemData);
        InsertChildNodes2(m_WebId[web], m_WebTitle, m_WebId, m_WebParentId, path, tree, false);
        InsertChildNodes(m_WebId[web], m_ListWebId, m_ListId, m_ListTitle, path, tree, false);
    }
    return root;
}

bool CSiteTreeBuilder::InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                                         const StringArray& idColumn,
                                         const StringArray& parentColumn,
                                         const std::u16string& pathPrefix, CTreeCtrl& tree,
                                         bool folderMode) {
    if (Stopped() || !MayStep(key)) return false;
    const std::vector<std::size_t>& rows = RowsOf(parentColumn, key);
    // Most keys (every document's) lead to no row: no step to keep on the chain.
    if (rows.empty()) return true;
    const CChainLink link(*this, key);
    SearchedRows searched(rows.size());
    std::u16string path;  // one buffer for every row's path
    for (const std::size_t row : rows) {
        if (Stopped()) return true;
        const std::u16string& id = At(idColumn, row);
        const std::u16string& title = At(titleColumn, row);
        path.assign(pathPrefix).append(title).push_back(u'\\');
        if (!folderMode)
            Place(tree, path, kSiteImage, kSiteImage, id);
        else if (IsFolderRow(row))
            Place(tree, path, kFolderImage, kOpenFolderImage, id);
        // Rows are searched whether placed or not: documents find nothing in ordinary data, and
        // a key that no parent column names is not searched at all.
        if (!Names(parentColumn, id) && !Names(m_ListWebId, id)) continue;
        if (!searched.insert({id, title, false}).second) continue;
        InsertChildNodes2(id, titleColumn, idColumn, parentColumn, path, tree, folderMode);
        InsertChildNodes(id, m_ListWebId, m_ListId, m_ListTitle, path, tree, folderMode);
    }
    return true;
}

void CSiteTreeBuilder::InsertChildNodes(const std::u16string& key, const StringArray& parentColumn,
                                        const StringArray& idColumn, const StringArray& titleColumn,
                                        const std::u16string& pathPrefix, CTreeCtrl& tree,
                                        bool folderMode) {
    if (Stopped() || !MayStep(key)) return;
    const std::vector<std::size_t>& rows = RowsOf(parentColumn, key);
    // Most keys (every document's) lead to no row: no step to keep on the chain.
    if (rows.empty()) return;
    const CChainLink link(*this, key);
    SearchedRows searched(rows.size());
    std::u16string path;  // one buffer for every row's path
    for (const std::size_t row : rows) {
        if (Stopped()) return;
        const std::u16string& id = At(idColumn, row);
        const std::u16string& title = At(titleColumn, row);
        path.assign(pathPrefix).append(title).push_back(u'\\');
        const bool placed = !folderMode || IsFolderRow(row);
        if (placed) Place(tree, path, kFolderImage, kOpenFolderImage, id);
        // A key that no parent column of the steps below names (every document's) leads nowhere.
        if (!(folderMode && placed && Names(m_DocParentId, id)) && !Names(m_DocListId, id))
            continue;
        if (!searched.insert({id, title, placed}).second) continue;
        // A folder stands directly under its list and again under its parent folder.
        if (folderMode && placed)
            InsertChildNodes2(id, m_DocLeafName, m_DocId, m_DocParentId, path, tree, true);
        InsertChildNodes(id, m_DocListId, m_DocId, m_DocLeafName, path, tree, true);
    }
}

void CSiteTreeBuilder::ReleaseColumns() {
    m_RowsByKey.clear();  // its keys view the columns' texts
    for (StringArray* column :
         {&m_WebId, &m_WebParentId, &m_WebTitle, &m_ListWebId, &m_ListId, &m_ListTitle, &m_DocId,
          &m_DocLeafName, &m_DocListId, &m_DocType, &m_DocParentId}) {
        while (!column->empty()) {
            column->pop_back();
            if (column->size() % kRowsPerPoll == 0) Stopped();
        }
        StringArray().swap(*column);
    }
}

bool CSiteTreeBuilder::MayStep(const std::u16string& key) const {
    return !key.empty() && key != u"NULL" && m_Chain.size() < kMaxDepth && !m_Chain.contains(key);
}

bool CSiteTreeBuilder::IsFolderRow(std::size_t row) const {
    return row < m_DocType.size() && m_DocType[row] == u"1";
}

const std::vector<std::size_t>& CSiteTreeBuilder::RowsOf(const StringArray& parentColumn,
                                                         const std::u16string& key) {
    static const std::vector<std::size_t> none;
    auto [at, added] = m_RowsByKey.try_emplace(&parentColumn);
    if (added)
        for (std::size_t row = 0; row < parentColumn.size(); ++row) {
            at->second[parentColumn[row]].push_back(row);
            // The stop is looked at by the steps; the index is made whole.
            if (row % kRowsPerPoll == kRowsPerPoll - 1) Stopped();
        }
    const auto rows = at->second.find(key);
    return rows == at->second.end() ? none : rows->second;
}

bool CSiteTreeBuilder::Names(const StringArray& parentColumn, const std::u16string& key) {
    return !RowsOf(parentColumn, key).empty();
}

void CSiteTreeBuilder::Place(CTreeCtrl& tree, const std::u16string& path, int image,
                             int selectedImage, const std::u16string& key) {
    m_Index.Add(key,
                InsertTreePath(ChildrenIn(tree), path, image, selectedImage, kSiteTreeItemData));
}

CTreeChildLookup& CSiteTreeBuilder::ChildrenIn(CTreeCtrl& tree) {
    if (!m_Children || &m_Children->Tree() != &tree) m_Children.emplace(tree);
    return *m_Children;
}
