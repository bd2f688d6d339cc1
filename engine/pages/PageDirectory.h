#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DataFile.h"
#include "PageList.h"

#include "StopCallback.h"

// What the whole-file page scans look for, gathered from the page headers in one forward pass:
// the first page of each kind and object, the first IAM page without predecessor of each
// object, and the data pages of sysobjvalues. It grows with the number of objects and the size
// of sysobjvalues, not with the file (but for one bit per page read past the front).
//
// The pass goes only as far as the questions asked so far need. The catalog's own first pages
// lie near the front of the file, but a base table that this file does not have (each version
// of SQL Server lacks some) would take the pass to the end of the file, a second reading of the
// whole file before the tables are read. So once the pass has covered the front of the file
// (kFrontPages), a page not found yet is answered "none", and the sysobjvalues pages found so
// far are all of them, provisionally; the parse then reads the tables, watching
// every page header it reads (the directory is an IPageReadObserver), and ConfirmProvisional
// reads only the headers nobody has read. When some provisional answer proves wrong, the parse
// is run again with every answer exact, so the rows are always those of a whole-file scan.
class CPageDirectory : public IPageReadObserver {
public:
    static constexpr std::uint32_t kFrontPages = 1024;  // 8 MiB

    // Provisional answers are for a parse that confirms them (CInterface2K::ParseFile); any
    // other reader of the catalog gets exact ones.
    enum class Answers { Exact, Provisional };
    CPageDirectory(std::u16string path, const IStopPoll& stop, Answers answers)
        : m_strPath(std::move(path)), m_Stop(stop),
          m_bExact(answers == Answers::Exact) {}
    const std::u16string& GetPath() const override { return m_strPath; }

    // The lowest page with this header word and object id, at least one slot and an index id
    // below 256 (data pages and IAM pages only); 0 when there is none, the file cannot be read
    // or a stop was seen.
    std::uint32_t FirstPage(std::uint16_t headerWord, std::uint32_t objectId);
    // Object id -> its lowest IAM page whose previous-page link is 0; null when the file cannot
    // be read or a stop was seen.
    const std::map<std::uint32_t, std::uint32_t>* FirstIamPages();
    // In file order, the first page of every IAM chain of an object (an IAM page whose
    // previous-page link is 0), one for each of its indexes and leftovers of earlier ones
    // among them; null as FirstIamPages.
    const std::vector<std::uint32_t>* IamChainStarts(std::uint32_t objectId);
    // In file order, every data page of sysobjvalues' object id with at least one slot and an
    // index id below 256: the pages the 2005/2008 catalog reader takes when the catalog names
    // no start page for that table. Null as FirstIamPages.
    const CPageList* SysObjValuesPages();

    void OnPageRead(std::uint32_t page, const std::uint8_t* header) override;
    enum class Confirmation { Confirmed, Wrong, Stopped };
    // Whether every "none" answered provisionally holds for the whole file: reads the headers of
    // the pages past the scanned front that no reader has read since.
    Confirmation ConfirmProvisional();
    // From now on every answer is exact: a page not found is looked for to the end of the file.
    void AnswerExactly() { m_bExact = true; }

    // SQL Server 2005/2008 keeps long catalog values in sysobjvalues, a table the catalog may
    // name no start page for: its data pages are listed whole.
    static constexpr std::uint32_t kSysObjValuesId = 60;

    // Tests lower the front to have real files answered provisionally.
    static void SetFrontPages(std::uint32_t pages) { s_nFrontPages = pages; }

private:
    using Key = std::pair<std::uint16_t, std::uint32_t>;
    static const Key kSysObjValuesKey;
    // The key a page is found by; false for pages the scans pass over.
    static bool KeyOf(std::uint32_t page, const PageHeader& header, Key& key);

    // Reads page headers on from where the last call left off until found() holds or the file
    // ends; false when the file cannot be opened or a stop was seen.
    template <typename Found>
    bool ScanUntil(Found found);
    // Once the front of the file is scanned, a provisional parse takes "none" for an answer.
    bool FrontAnswersSuffice() const { return !m_bExact && m_nScanned >= s_nFrontPages; }
    // Reads the headers of the pages from first on (count of them) in one run, or page by page
    // when the run cannot be read whole, and hands each one read to visit(page, header).
    template <typename Visit>
    void ReadHeaders(CDataFile& file, std::uint32_t first, std::uint32_t count,
                     std::vector<PageBuffer>& run, Visit visit);
    void Note(std::uint32_t page, const PageHeader& header);
    void NoteLastPage(const Key& key, std::uint32_t page);
    // Reads the headers of the pages past the scanned front that no reader has read and keeps
    // their keys; false when a stop was seen.
    bool ReadUnseen(CDataFile& file);

    static std::uint32_t s_nFrontPages;

    const std::u16string m_strPath;
    const IStopPoll& m_Stop;
    CDataFile m_File;
    // Pages below this one have been noted.
    std::uint32_t m_nScanned = 0;
    bool m_bComplete = false;
    bool m_bScanning = false;
    bool m_bExact;
    std::map<Key, std::uint32_t> m_FirstPages;
    std::map<std::uint32_t, std::uint32_t> m_FirstIam;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_IamChainStarts;
    static const std::vector<std::uint32_t> kNoPages;
    CPageList m_SysObjValuesPages;
    // Keys answered before the scan had reached the end of the file -> the pages scanned then:
    // the answer holds when no page of the key lies at or past that page.
    std::map<Key, std::uint32_t> m_Provisional;
    // The highest page of each key seen so far, by the scan, the readers or the confirmation.
    std::map<Key, std::uint32_t> m_LastPages;
    // Past the scanned front: the pages whose headers readers have read.
    std::vector<bool> m_Seen;
};
