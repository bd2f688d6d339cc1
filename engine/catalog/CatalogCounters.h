#pragma once

#include "SqlObject.h"

// The progress counters that both catalog readers keep while the objects are loaded.

// Zeroes the table and module counters at the start of a catalog's objects.
void ResetCatalogCounters();
void RaiseTableCount();
// Raises the one module counter that belongs to the object's type.
void CountModule(const CSqlObject& object);
