#pragma once

#include "StopCallback.h"
#include "TreeCtrl.h"
#include "TreeItemPathList.h"

// What the view state of a data file and of a live server both hold: the index between tree
// items and folder keys, the roots of the two SharePoint trees, and the stop poll of the
// builders' own loops.
class CViewerState {
public:
    // Calls the stop poll (none means "go on"). Polling lets the window's events through, so the
    // progress moves and a close request is answered while the trees are built.
    bool PollStop() const { return m_pStopCallback && m_pStopCallback(0, m_pStopContext); }

    CTreeItemPathList m_PathList;
    HTREEITEM m_hSharePointRoot = nullptr;
    HTREEITEM m_hSharePointActualRoot = nullptr;
    StopCallback m_pStopCallback = nullptr;
    void* m_pStopContext = nullptr;
};
