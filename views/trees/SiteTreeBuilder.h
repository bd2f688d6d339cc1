#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "DataViewer.h"
#include "ParentColumn.h"
#include "TextBlock.h"
#include "TreeChildLookup.h"

// One build of the site tree under "SharePoint Actual", shared by both roads: the columns of
// "Webs", "AllLists" and "AllDocs" (entry r of every column of a table is row r), the two
// recursive steps and the placing of the items.
//
// Rows are found by key through the parent columns, each kept as its rows by key, so a step
// costs what it finds rather than a walk of the whole table. Bad data cannot make the steps run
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

    // The columns each table's rows are read in, in the order Add*Row takes them.
    static const StringArray kWebColumns, kListColumns, kDocColumns;

    // Makes room for as many "AllDocs" rows at once: their columns are the largest, and
    // growing them row by row would hold them twice while they move.
    void ReserveDocRows(std::size_t rows);
    // Take one row's texts (moved out of the row).
    void AddWebRow(std::span<std::u16string> row);
    void AddListRow(std::span<std::u16string> row);
    void AddDocRow(std::span<std::u16string> row);

    // Places the root, every top-level site and what lies beneath them. Returns the root.
    HTREEITEM Build(CTreeCtrl& tree);
    // Frees the columns.
    void ReleaseColumns();

    // The step by list: the children that the parent column names by the key.
    void InsertChildNodes(std::u16string_view key, const CParentColumn& parentColumn,
                          const CTextColumn& idColumn, const CTextColumn& titleColumn,
                          const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);
    // The step by parent: the same, and below each child its own children and lists.
    bool InsertChildNodes2(std::u16string_view key, const CTextColumn& titleColumn,
                           const CTextColumn& idColumn, const CParentColumn& parentColumn,
                           const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);

private:
    // Keeps a key on the chain of running steps while its step runs.
    class CChainLink {
    public:
        CChainLink(CSiteTreeBuilder& builder, std::u16string_view key);
        ~CChainLink();
        CChainLink(const CChainLink&) = delete;
        CChainLink& operator=(const CChainLink&) = delete;

    private:
        CSiteTreeBuilder& m_Builder;
        const std::u16string_view m_Key;
    };

    // Rows looked at between two polls that only let messages through.
    static constexpr std::size_t kRowsPerPoll = 1024;

    bool Stopped() const { return m_PollStop && m_PollStop(); }
    // Drops the "AllDocs" rows that can neither be placed (not folders) nor lead a step further
    // (no parent column names their id): a step that met them would pass them by, so none
    // meets them.
    void DropDocumentsLeadingNowhere();
    // False for a key that names nothing (empty or NULL) or that would start the chain again.
    bool MayStep(std::u16string_view key) const;
    bool IsFolderRow(std::size_t row) const;
    void Place(CTreeCtrl& tree, const std::u16string& path, int image, int selectedImage,
               std::u16string_view key);
    // The child lookup of the build's tree; every item of the build is placed through it.
    CTreeChildLookup& ChildrenIn(CTreeCtrl& tree);

    CTreeItemPathList& m_Index;
    const std::u16string m_strNullText;
    const std::function<bool()> m_PollStop;
    CTextColumn m_WebId, m_WebTitle;
    CParentColumn m_WebParents;  // "ParentWebId"
    CParentColumn m_ListWebId;
    CTextColumn m_ListId, m_ListTitle;
    CTextColumn m_DocId, m_DocLeafName;
    CParentColumn m_DocListId, m_DocParentId;
    std::vector<bool> m_DocIsFolder;                  // "Type" 1
    std::unordered_set<std::u16string_view> m_Chain;  // views of the running steps' keys
    std::optional<CTreeChildLookup> m_Children;
};
