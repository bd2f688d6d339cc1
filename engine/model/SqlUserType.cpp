#include "SqlUserType.h"

CSqlUserType* CSqlUserType::Search(short id) {
    for (CSqlUserType* type = this; type; type = type->m_pNext)
        if (type->m_nXUserType == static_cast<std::int32_t>(id)) return type;
    return nullptr;
}
