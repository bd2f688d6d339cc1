#include "SqlDataContainer.h"

#include "EngineFlags.h"

CSqlDataContainer::CSqlDataContainer()
    : m_pObjects(new CSqlList<CSqlObject>), m_pUserTypes(new CSqlList<CSqlUserType>) {}

CSqlDataContainer::~CSqlDataContainer() {
    delete m_pObjects;
    m_pObjects = nullptr;
    delete m_pUserTypes;
    m_pUserTypes = nullptr;
}

bool CSqlDataContainer::PollStop() const {
    return PollStopCallback(m_pStopCallback, m_pStopContext);
}

void CSqlDataContainer::SetProgressRange(int maximum) const {
    if (m_pProgress) m_pProgress->SetRange(maximum);
}

void CSqlDataContainer::SetProgressPos(int position) const {
    if (m_pProgress) m_pProgress->SetPos(position);
}
