#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "GridCtrl.h"
#include "ListCtrl.h"
#include "SqlDataContainer.h"
#include "TreeCtrl.h"
#include "ViewerState.h"

using StringArray = std::vector<std::u16string>;

// Tree item data: a folder of the "SharePoint" tree, any item of the site tree, anything else.
constexpr std::uintptr_t kFolderTreeItemData = 50;
constexpr std::uintptr_t kSiteTreeItemData = 40;
constexpr std::uintptr_t kPlainItemData = 0;

// Images of the tree's bitmap strip.
constexpr int kSiteImage = 1;
constexpr int kDatabaseImage = 43;
constexpr int kFolderImage = 48;
constexpr int kOpenFolderImage = 49;
constexpr int kTableImage = 57;

// The view state of a parsed data file: the shared state, and the table each item of the
// "Tables" node stands for. The stop poll serves the tree builders' own loops; the column
// readers poll the container's.
class CDataViewer : public CViewerState {
public:
    CDataViewer() = default;
    virtual ~CDataViewer() = default;

    // The "SharePoint" folder tree from the "AllDocs" record file. False without a table, a
    // "DirName" column or a record file that opens.
    bool BuildDirNameTree(const CSqlTable* allDocs, CTreeCtrl& tree);

    // The site-tree steps: by list (children named by the parent column) and by parent.
    void InsertChildNodes(const std::u16string& key, const StringArray& parentColumn,
                          const StringArray& idColumn, const StringArray& titleColumn,
                          const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);
    bool InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                           const StringArray& idColumn, const StringArray& parentColumn,
                           const std::u16string& pathPrefix, CTreeCtrl& tree, bool folderMode);

    // Reads a table's record file row by row as texts: collects the wanted columns of every row
    // into output (row-major) when no list is given; with a list, lists the documents whose key
    // column holds the key value. True when the rows ended at the end of the file.
    bool ReadTableColumns(const CSqlDataContainer& container, const CSqlTable* table,
                          const StringArray& wanted, StringArray& output, CListCtrl* list,
                          std::u16string keyValue, std::u16string keyColumn);
    // The same without a list, handing each row's wanted texts (to be taken) to perRow, after
    // telling reserve how many rows the table says it has (never more than the file can hold).
    bool ReadTableRows(const CSqlDataContainer& container, const CSqlTable* table,
                       const StringArray& wanted, const std::function<void(std::size_t)>& reserve,
                       const std::function<void(std::span<std::u16string>)>& perRow);
    // Lists the documents of the clicked folder (item data 50: by "DirName", 40: by
    // "ParentId") in six columns.
    void ShowFolderContents(const CSqlDataContainer& container, const CSqlTable* allDocs,
                            HTREEITEM item, std::uintptr_t itemData, CListCtrl& list);
    // Lists every record of a table, a column per table column.
    bool ShowTableRows(const CSqlDataContainer& container, const CSqlTable* table, CListCtrl& list);

    // The text the views show for one stored value (never of length 0) of a column.
    static std::u16string FormatColumnValue(std::span<const std::uint8_t> value,
                                            std::uint8_t dataType, bool inValueFile,
                                            std::uint8_t scale);

    // The table an item of the "Tables" node stands for; null for any other item. Two tables
    // of one name, and nameless ones, each keep their own item.
    const CSqlTable* FindTable(HTREEITEM item) const;
    // Records the table an item of the "Tables" node stands for.
    void AddTableItem(HTREEITEM item, const CSqlTable* table);
    // Empties the index and the table items before a load, as the tree is emptied.
    void RemoveAll();

private:
    // ReadTableColumns' and ReadTableRows' reading: perRow takes the rows when no list is given.
    bool ReadColumns(const CSqlDataContainer& container, const CSqlTable* table,
                     const StringArray& wanted, CListCtrl* list, const std::u16string& keyValue,
                     const std::u16string& keyColumn,
                     const std::function<void(std::size_t)>& reserve,
                     const std::function<void(std::span<std::u16string>)>& perRow);

    std::unordered_map<HTREEITEM, const CSqlTable*> m_TableItems;
};

// The builders that the data-file road runs on the parsed container.
// The site tree under "SharePoint Actual" from "Webs", "AllLists" and "AllDocs".
bool BuildSiteTree(const CSqlDataContainer& container, CDataViewer& viewer, const CSqlTable* webs,
                   CTreeCtrl& tree, const CSqlTable* allLists, const CSqlTable* allDocs);
// The "Document List" grid rows: every document with its two folder locations.
bool FillDocumentGrid(const CSqlDataContainer& container, CDataViewer& viewer, CTreeCtrl& tree,
                      CGridCtrl& grid);
// The "Tables" node with an item per user table (but "dtproperties"), each recorded in the view
// state with its table; a table whose rows the load ended before carries kRowsNotReadMark.
bool AddTablesNode(CSqlDataContainer& container, CDataViewer& viewer, CTreeCtrl& tree);
inline constexpr char16_t kRowsNotReadMark[] = u" (not read)";
// Whether "AllDocs" has the "DirName" column that places its documents in folders, with a place
// in its records.
bool HasDirNameColumn(const CSqlTable& allDocs);
// The text of the "SharePoint Folder Location" cell of a document whose table has no "DirName"
// column: its folder is not known, and no folder is linked.
inline constexpr char16_t kFolderNotKnown[] = u"Not known (no \"DirName\" column)";

// True when at some position the name is the key column and the text is the key value.
bool RowMatchesKey(const StringArray& names, const StringArray& texts,
                   const std::u16string& keyValue, const std::u16string& keyColumn);
// Appends a row with the text in column 0 and the image; its item data is its position.
void ListAppendRow(CListCtrl& list, const std::u16string& text, int image);
// Sets a column of the list's last row.
bool ListSetLastRowText(CListCtrl& list, int column, const std::u16string& text);
// The document rule: "DocFlags" has bits 0x100 and 0x40.
bool IsDocumentFlags(long long docFlags);
// The same on "DocFlags" as text ("NULL", "0" and empty give 0).
bool IsDocumentFlagsText(const std::u16string& docFlags);
