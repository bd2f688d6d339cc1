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

void CSqlDataContainer::ClearCatalog() {
    delete m_pObjects;
    m_pObjects = new CSqlList<CSqlObject>;
    delete m_pUserTypes;
    m_pUserTypes = new CSqlList<CSqlUserType>;
}

CSqlTable* CSqlDataContainer::FindTable(const std::u16string& name) const {
    return m_pObjects ? dynamic_cast<CSqlTable*>(m_pObjects->SearchNode(name)) : nullptr;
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

CPageDirectory& CSqlDataContainer::GetPageDirectory(const std::u16string& path) const {
    if (!m_pPageDirectory || m_pPageDirectory->GetPath() != path)
        m_pPageDirectory =
            std::make_unique<CPageDirectory>(path, *this, CPageDirectory::Answers::Exact);
    return *m_pPageDirectory;
}

CPageDirectory& CSqlDataContainer::NewPageDirectory(CPageDirectory::Answers answers) {
    m_pPageDirectory = std::make_unique<CPageDirectory>(m_strFilePath, *this, answers);
    return *m_pPageDirectory;
}
