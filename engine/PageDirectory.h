#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "PageList.h"

class CSqlDataContainer;
struct PageHeader;

// What the whole-file page scans look for, gathered in one pass over the page headers: the
// first page of each kind and object, the first IAM page without predecessor of each object,
// and the data pages of sysobjvalues. It grows with the number of objects and the size of
// sysobjvalues, not with the file.
class CPageDirectory {
public:
    // Reads every page header of the file once; false when it cannot be opened or a stop was
    // seen.
    bool Build(const std::u16string& path, const CSqlDataContainer& container);
    const std::u16string& GetPath() const { return m_strPath; }

    // The lowest page with this header word and object id, at least one slot and an index id
    // below 256 (data pages and IAM pages only); 0 when there is none.
    std::uint32_t FirstPage(std::uint16_t headerWord, std::uint32_t objectId) const;
    // Object id -> its lowest IAM page whose previous-page link is 0.
    const std::map<std::uint32_t, std::uint32_t>& FirstIamPages() const { return m_FirstIam; }
    // In file order, every data page of sysobjvalues' object id with at least one slot and an
    // index id below 256: the pages the 2005/2008 catalog reader takes when the catalog names
    // no start page for that table.
    const CPageList& SysObjValuesPages() const { return m_SysObjValuesPages; }

private:
    void Note(std::uint32_t page, const PageHeader& header);

    std::u16string m_strPath;
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::uint32_t> m_FirstPages;
    std::map<std::uint32_t, std::uint32_t> m_FirstIam;
    CPageList m_SysObjValuesPages;
};
