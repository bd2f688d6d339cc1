#include "SqlColumn.h"

CSqlColumn* CSqlColumn::Search(unsigned long colid) {
    for (CSqlColumn* column = this; column; column = column->m_pNext)
        if (column->m_nColId == colid) return column;
    return nullptr;
}
