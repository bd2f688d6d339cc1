#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "ListCtrl.h"
#include "TreeCtrl.h"

// The tree, list and grid of the views, kept in memory for the tests.
class CMemoryTree : public CTreeCtrl {
public:
    struct Item : TreeItemTag {
        std::u16string strText;
        int nImage = 0;
        int nSelectedImage = 0;
        std::uintptr_t nData = 0;
        bool bExpanded = false;
        Item* pParent = nullptr;
        std::size_t nPosition = 0;  // among its siblings, so the next one is found at once
        std::vector<Item*> children;
    };

    HTREEITEM InsertItem(std::u16string_view text, int image, int selectedImage,
                         HTREEITEM parent) override;
    bool SetItemData(HTREEITEM item, std::uintptr_t data) override;
    std::uintptr_t GetItemData(HTREEITEM item) const override;
    std::u16string GetItemText(HTREEITEM item) const override;
    bool ItemTextIs(HTREEITEM item, std::u16string_view text) const override;
    HTREEITEM GetChildItem(HTREEITEM item) const override;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const override;
    HTREEITEM GetParentItem(HTREEITEM item) const override;
    bool Expand(HTREEITEM item) override;
    bool SelectItem(HTREEITEM item) override;
    bool DeleteAllItems() override;

    static Item* At(HTREEITEM item) { return static_cast<Item*>(item); }
    const std::vector<Item*>& TopLevel() const { return m_TopLevel; }
    HTREEITEM Selected() const { return m_Selected; }
    // The item at a path of texts from the top level ("SharePoint", "sites", ...), or null.
    HTREEITEM Find(const std::vector<std::u16string>& texts) const;
    // The whole tree, an item a line, indented two blanks a level: "text [image/selected] data".
    std::string Dump() const;

private:
    std::vector<std::unique_ptr<Item>> m_Items;
    std::vector<Item*> m_TopLevel;
    HTREEITEM m_Selected = nullptr;
};

class CMemoryList : public CListCtrl {
public:
    struct Row {
        std::vector<std::u16string> texts;
        int nImage = 0;
        std::uintptr_t nData = 0;
    };

    int InsertColumn(int column, const std::u16string& heading, int format, int width) override;
    bool DeleteColumn(int column) override;
    int GetColumnCount() const override { return static_cast<int>(m_Headings.size()); }
    int GetItemCount() const override { return static_cast<int>(m_Rows.size()); }
    int InsertItem(int item, const std::u16string& text, int image) override;
    bool SetItemText(int item, int subItem, const std::u16string& text) override;
    bool SetItemImage(int item, int image) override;
    bool SetItemData(int item, std::uintptr_t data) override;
    bool DeleteAllItems() override;

    std::vector<std::u16string> m_Headings;
    std::vector<int> m_Widths;
    std::vector<Row> m_Rows;
};

class CMemoryGrid : public CGridCtrl {
public:
    explicit CMemoryGrid(int columns = 3) : m_nColumns(columns) {}
    int GetColumnCount() const override { return m_nColumns; }
    void AddRow(std::vector<GridCell> cells) override { m_Rows.push_back(std::move(cells)); }

    int m_nColumns;
    std::vector<std::vector<GridCell>> m_Rows;
};

// The text a grid shows for the cell: its own, or its item's place in the tree.
std::u16string ShownText(const GridCell& cell, const CTreeCtrl& tree);

// Icons for the tests: names of one extension share an index (100 on), the folder's is 7.
constexpr int kTestFolderIcon = 7;
void InstallTestIcons();
