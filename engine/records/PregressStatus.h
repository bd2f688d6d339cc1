#pragma once

// The nine process-wide progress counters that the main window shows while a file is parsed.
class CPregressStatus {
public:
    CPregressStatus() = default;
    virtual ~CPregressStatus() = default;

    static int GetState() { return s_nState; }
    static int GetTableCount() { return s_nTables; }
    static int GetRecordsCount() { return s_nRecords; }
    static int GetViewsCount() { return s_nViews; }
    static int GetSPCount() { return s_nStoredProcedures; }
    static int GetRulesCount() { return s_nRules; }
    static int GetTriggersCount() { return s_nTriggers; }
    static int GetDefaultsCount() { return s_nDefaults; }
    static int GetUserFunctionCount() { return s_nUserFunctions; }

    static void SetState(int value) { s_nState = value; }
    static void SetTableCount(int value) { s_nTables = value; }
    static void SetRecordsCount(int value) { s_nRecords = value; }
    static void SetViewsCount(int value) { s_nViews = value; }
    static void SetSPCount(int value) { s_nStoredProcedures = value; }
    static void SetRulesCount(int value) { s_nRules = value; }
    static void SetTriggersCount(int value) { s_nTriggers = value; }
    static void SetDefaultsCount(int value) { s_nDefaults = value; }
    static void SetUserFunctionCount(int value) { s_nUserFunctions = value; }

private:
    // 0 while the catalog is read, 1 while table data is read.
    static inline int s_nState = 0;
    static inline int s_nTables = 0;
    static inline int s_nRecords = 0;
    static inline int s_nViews = 0;
    static inline int s_nStoredProcedures = 0;
    static inline int s_nRules = 0;
    static inline int s_nTriggers = 0;
    static inline int s_nDefaults = 0;
    static inline int s_nUserFunctions = 0;
};
