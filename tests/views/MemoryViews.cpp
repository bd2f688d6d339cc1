#include "MemoryViews.h"

#include "DocumentGridRows.h"

#include "TextUtil.h"
#include "UseShGetFileInfo.h"

HTREEITEM CMemoryTree::InsertItem(std::u16string_view text, int image, int selectedImage,
                                  HTREEITEM parent) {
    auto item = std::make_unique<Item>();
    item->strText = text;
    item->nImage = image;
    item->nSelectedImage = selectedImage;
    item->pParent = parent == TVI_ROOT ? nullptr : At(parent);
    auto& siblings = item->pParent ? item->pParent->children : m_TopLevel;
    item->nPosition = siblings.size();
    siblings.push_back(item.get());
    m_Items.push_back(std::move(item));
    return m_Items.back().get();
}

bool CMemoryTree::SetItemData(HTREEITEM item, std::uintptr_t data) {
    At(item)->nData = data;
    return true;
}

std::uintptr_t CMemoryTree::GetItemData(HTREEITEM item) const {
    return At(item)->nData;
}

std::u16string CMemoryTree::GetItemText(HTREEITEM item) const {
    return At(item)->strText;
}

bool CMemoryTree::ItemTextIs(HTREEITEM item, std::u16string_view text) const {
    return At(item)->strText == text;
}

HTREEITEM CMemoryTree::GetChildItem(HTREEITEM item) const {
    const auto& children = item == TVI_ROOT ? m_TopLevel : At(item)->children;
    return children.empty() ? nullptr : children.front();
}

HTREEITEM CMemoryTree::GetNextSiblingItem(HTREEITEM item) const {
    const Item* self = At(item);
    const auto& siblings = self->pParent ? self->pParent->children : m_TopLevel;
    return self->nPosition + 1 < siblings.size() ? siblings[self->nPosition + 1] : nullptr;
}

HTREEITEM CMemoryTree::GetParentItem(HTREEITEM item) const {
    return At(item)->pParent;
}

bool CMemoryTree::Expand(HTREEITEM item) {
    At(item)->bExpanded = true;
    return true;
}

bool CMemoryTree::SelectItem(HTREEITEM item) {
    m_Selected = item;
    return true;
}

bool CMemoryTree::DeleteAllItems() {
    m_TopLevel.clear();
    m_Items.clear();
    m_Selected = nullptr;
    return true;
}

HTREEITEM CMemoryTree::Find(const std::vector<std::u16string>& texts) const {
    const std::vector<Item*>* level = &m_TopLevel;
    Item* found = nullptr;
    for (const std::u16string& text : texts) {
        found = nullptr;
        for (Item* item : *level)
            if (item->strText == text) {
                found = item;
                break;
            }
        if (!found) return nullptr;
        level = &found->children;
    }
    return found;
}

namespace {
void DumpItems(const std::vector<CMemoryTree::Item*>& items, int depth, std::string& out) {
    for (const CMemoryTree::Item* item : items) {
        out += std::string(2 * depth, ' ') + Utf16ToUtf8(item->strText) + " [" +
               std::to_string(item->nImage) + "/" + std::to_string(item->nSelectedImage) + "] " +
               std::to_string(item->nData) + "\n";
        DumpItems(item->children, depth + 1, out);
    }
}
}  // namespace

std::string CMemoryTree::Dump() const {
    std::string out;
    DumpItems(m_TopLevel, 0, out);
    return out;
}

int CMemoryList::InsertColumn(int column, const std::u16string& heading, int, int width) {
    if (column < 0 || column > GetColumnCount()) column = GetColumnCount();
    m_Headings.insert(m_Headings.begin() + column, heading);
    m_Widths.insert(m_Widths.begin() + column, width);
    return column;
}

bool CMemoryList::DeleteColumn(int column) {
    if (column < 0 || column >= GetColumnCount()) return false;
    m_Headings.erase(m_Headings.begin() + column);
    m_Widths.erase(m_Widths.begin() + column);
    return true;
}

int CMemoryList::InsertItem(int item, const std::u16string& text, int image) {
    if (item < 0 || item > GetItemCount()) item = GetItemCount();
    Row row;
    row.texts.push_back(text);
    row.nImage = image;
    m_Rows.insert(m_Rows.begin() + item, row);
    return item;
}

bool CMemoryList::SetItemText(int item, int subItem, const std::u16string& text) {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return false;
    auto& texts = m_Rows[static_cast<std::size_t>(item)].texts;
    if (texts.size() <= static_cast<std::size_t>(subItem))
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    texts[static_cast<std::size_t>(subItem)] = text;
    return true;
}

bool CMemoryList::SetItemImage(int item, int image) {
    if (item < 0 || item >= GetItemCount()) return false;
    m_Rows[static_cast<std::size_t>(item)].nImage = image;
    return true;
}

bool CMemoryList::SetItemData(int item, std::uintptr_t data) {
    if (item < 0 || item >= GetItemCount()) return false;
    m_Rows[static_cast<std::size_t>(item)].nData = data;
    return true;
}

bool CMemoryList::DeleteAllItems() {
    m_Rows.clear();
    return true;
}

void InstallTestIcons() {
    // Each extension gets the next index from 100 on, the first time it is asked for.
    auto extensions = std::make_shared<std::vector<std::u16string>>();
    CUseShGetFileInfo::SetProvider(
        {[extensions](const std::u16string& name) {
             const std::size_t dot = name.rfind(u'.');
             const std::u16string extension = dot == std::u16string::npos ? u"" : name.substr(dot);
             std::size_t i = 0;
             while (i < extensions->size() && (*extensions)[i] != extension)
                 ++i;
             if (i == extensions->size()) extensions->push_back(extension);
             return 100 + static_cast<int>(i);
         },
         [] { return kTestFolderIcon; }});
}

std::u16string ShownText(const GridCell& cell, const CTreeCtrl& tree) {
    return cell.bItemPath ? DocumentLinkText(tree, cell.hTreeItem) : cell.strValue;
}
