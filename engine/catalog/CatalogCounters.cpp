#include "CatalogCounters.h"

#include "PregressStatus.h"

void ResetCatalogCounters() {
    CPregressStatus::SetTableCount(0);
    CPregressStatus::SetViewsCount(0);
    CPregressStatus::SetSPCount(0);
    CPregressStatus::SetRulesCount(0);
    CPregressStatus::SetTriggersCount(0);
    CPregressStatus::SetDefaultsCount(0);
    CPregressStatus::SetUserFunctionCount(0);
}

void RaiseTableCount() {
    CPregressStatus::SetTableCount(CPregressStatus::GetTableCount() + 1);
}

void CountModule(const CSqlObject& object) {
    const std::u16string type = object.GetObjType();
    if (type == u"V ")
        CPregressStatus::SetViewsCount(CPregressStatus::GetViewsCount() + 1);
    else if (type == u"P ")
        CPregressStatus::SetSPCount(CPregressStatus::GetSPCount() + 1);
    else if (type == u"R ")
        CPregressStatus::SetRulesCount(CPregressStatus::GetRulesCount() + 1);
    else if (type == u"TR")
        CPregressStatus::SetTriggersCount(CPregressStatus::GetTriggersCount() + 1);
    else if (type == u"D " && object.GetParentObj() == 0)  // a default bound to a table is not
        CPregressStatus::SetDefaultsCount(CPregressStatus::GetDefaultsCount() + 1);
    else if (type == u"FN")
        CPregressStatus::SetUserFunctionCount(CPregressStatus::GetUserFunctionCount() + 1);
}
