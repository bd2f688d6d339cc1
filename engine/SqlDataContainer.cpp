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

const CPageDirectory* CSqlDataContainer::GetPageDirectory(const std::u16string& path) const {
    if (m_pPageDirectory && m_pPageDirectory->GetPath() == path) return m_pPageDirectory.get();
    auto directory = std::make_unique<CPageDirectory>();
    if (!directory->Build(path, *this)) return nullptr;
    m_pPageDirectory = std::move(directory);
    return m_pPageDirectory.get();
}
