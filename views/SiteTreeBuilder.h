#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DataViewer.h"
#include "TreeChildLookup.h"

// One build of the site tree under "SharePoint Actual", shared by both roads: the column texts
// of "Webs", "AllLists" and "AllDocs" (entry r of every array of a table is row r), the two
// recursive steps and the placing of the items.
//
// Rows are found by key through an index of each parent column, in row order, so a step costs
// what it finds rather than a walk of the whole table. Bad data cannot make the steps run
// without end: a step never starts for a key that a step on the current chain already has (a
// row that is its own parent or ancestor), nesting stops at kMaxDepth, and within one step
// repeated rows (same id, title and kind) are searched only once, as searching them again could
// only place what already stands.
class CSiteTreeBuilder {
public:
    // Deeper than any SharePoint URL allows; keeps the recursion far from the stack's end.
    static constexpr std::size_t kMaxDepth = 256;

    // nullText: how the source gives a missing value; pollStop: the stop poll, or none.
    CSiteTreeBuilder(CTreeItemPathList& index, std::u16string nullText,
                     std::function<bool()> pollStop);

    // Places the root, every top-level site and what lies beneath them. Returns the root.
    HTREEITEM Build(CTreeCtrl& tree);
    // Frees the column texts and the indexes over them, letting messages through as it goes:
    // a million rows' texts take longer to free than the window may stay frozen.
    void ReleaseColumns();

    // The step by list: the children that the parent column names by the key.
    void InsertChildNodes(const std::u16string& key, const StringArray& parentColumn,
                          const StringArray& idColumn, const StringArray& titleColumn,
                          const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);
    // The step by parent: the same, and below each child its own children and lists.
    bool InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                           const StringArray& idColumn, const StringArray& parentColumn,
                           const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);

    StringArray m_WebId, m_WebParentId, m_WebTitle;
    StringArray m_ListWebId, m_ListId, m_ListTitle;
    StringArray m_DocId, m_DocLeafName, m_DocListId, m_DocType, m_DocParentId;

private:
    // Keeps a key on the chain of running steps while its step runs.
    class CChainLink {
    public:
        CChainLink(CSiteTreeBuilder& builder, const std::u16string& key);
        ~CChainLink();
        CChainLink(const CChainLink&) = delete;
        CChainLink& operator=(const CChainLink&) = delete;

    private:
        CSiteTreeBuilder& m_Builder;
        const std::u16string& m_strKey;
    };

    // Rows indexed or freed between two polls that only let messages through.
    static constexpr std::size_t kRowsPerPoll = 1024;

    bool Stopped() const { return m_PollStop && m_PollStop(); }
    // False for a key that names nothing (empty or NULL) or that would start the chain again.
    bool MayStep(const std::u16string& key) const;
    bool IsFolderRow(std::size_t row) const;
    // The rows whose parent column holds the key, in row order.
    const std::vector<std::size_t>& RowsOf(const StringArray& parentColumn,
                                           const std::u16string& key);
    // Whether some row's parent column holds the key.
    bool Names(const StringArray& parentColumn, const std::u16string& key);
    void Place(CTreeCtrl& tree, const std::u16string& path, int image, int selectedImage,
               const std::u16string& key);
    // The child lookup of the build's tree; every item of the build is placed through it.
    CTreeChildLookup& ChildrenIn(CTreeCtrl& tree);

    using CKeyRows = std::unordered_map<std::u16string_view, std::vector<std::size_t>>;

    CTreeItemPathList& m_Index;
    const std::u16string m_strNullText;
    const std::function<bool()> m_PollStop;
    std::unordered_map<const StringArray*, CKeyRows> m_RowsByKey;
    std::unordered_set<std::u16string_view> m_Chain;  // views of the running steps' keys
    std::optional<CTreeChildLookup> m_Children;
};

// Splits a row-major output of columns.size() texts a row into its columns, moving the texts
// (the output is left empty).
void SplitColumns(StringArray&& output, const std::vector<StringArray*>& columns,
                  const std::function<void()>& perRow = nullptr);
