#include "UserTable.h"

#include "LobStore.h"

namespace mdfw {

UserTable::UserTable(TableDef tableDef, std::int32_t id)
    : def(std::move(tableDef)), layout(def.columns), nObjectId(id) {}

UserTable::~UserTable() = default;

bool UserTable::HasLobColumns() const {
    for (const ColumnDef& column : def.columns)
        if (column.IsTextPointer() || column.IsMax()) return true;
    return false;
}

}  // namespace mdfw
