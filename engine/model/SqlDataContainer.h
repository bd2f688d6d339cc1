#pragma once

#include <memory>
#include <string>

#include "PageDirectory.h"
#include "ParseReport.h"
#include "SqlList.h"
#include "SqlObject.h"
#include "SqlUserType.h"
#include "StopCallback.h"

// Where the engine reports progress: a range, then positions within it. The user interface
// implements it over its progress bar; the engine knows nothing of any toolkit.
class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    virtual void SetRange(int maximum) = 0;
    virtual void SetPos(int position) = 0;
};

// One parsed data file: its path, catalog objects and user types, progress bar and stop poll.
class CSqlDataContainer : public IStopPoll {
public:
    CSqlDataContainer();
    CSqlDataContainer(const CSqlDataContainer&) = delete;
    CSqlDataContainer& operator=(const CSqlDataContainer&) = delete;
    // Deletes every object (each table removes its record file), then the user types.
    virtual ~CSqlDataContainer();

    // Calls the stop poll (when there is one), keeps its answer in the engine's stop flag and
    // returns it.
    bool PollStop() const override;
    // Sends a range and a position to the progress bar, when there is one.
    void SetProgressRange(int maximum) const;
    void SetProgressPos(int position) const;
    // The page directory of a data file, kept for the rest of the parse; it reads the file's
    // page headers as far as its questions need.
    CPageDirectory& GetPageDirectory(const std::u16string& path) const;
    // Starts the directory of the container's data file afresh, for a new parse.
    CPageDirectory& NewPageDirectory(CPageDirectory::Answers answers);
    // Deletes every object (each table removes its record file) and user type read so far.
    void ClearCatalog();
    const CParseReport& GetParseReport() const { return m_ParseReport; }
    // The table of that name; null when no object has it or the object of that name is not a
    // table.
    CSqlTable* FindTable(const std::u16string& name) const;

    std::u16string m_strFilePath;
    CSqlList<CSqlObject>* m_pObjects;
    CSqlList<CSqlUserType>* m_pUserTypes;
    IProgressBar* m_pProgress = nullptr;
    IProgressBar* m_pProgress2 = nullptr;
    // The "Tables" node of the tree, stored by the views.
    void* m_hTablesItem = nullptr;
    StopCallback m_pStopCallback = nullptr;
    void* m_pStopContext = nullptr;
    // What the last parse could not read, and why; empty when it read everything.
    CParseReport m_ParseReport;

private:
    mutable std::unique_ptr<CPageDirectory> m_pPageDirectory;
};
