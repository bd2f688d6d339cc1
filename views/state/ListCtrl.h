#pragma once

#include <cstdint>
#include <string>

// The report list on the right, as the views use it: columns with a heading, rows appended
// with a text, an image and an item data value, further cells set by column. The user
// interface implements it over its list widget; the tests implement it in memory.
class CListCtrl {
public:
    static constexpr int kAlignLeft = 0;

    virtual ~CListCtrl() = default;

    virtual int InsertColumn(int column, const std::u16string& heading, int format, int width) = 0;
    virtual bool DeleteColumn(int column) = 0;
    virtual int GetColumnCount() const = 0;
    virtual int GetItemCount() const = 0;
    // Inserts a row at index with text in column 0 and the image; its index, or -1.
    virtual int InsertItem(int item, const std::u16string& text, int image) = 0;
    virtual bool SetItemText(int item, int subItem, const std::u16string& text) = 0;
    virtual bool SetItemImage(int item, int image) = 0;
    virtual bool SetItemData(int item, std::uintptr_t data) = 0;
    virtual bool DeleteAllItems() = 0;
};
