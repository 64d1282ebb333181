#pragma once

#include "model/KVLPropertySet.h"
#include "model/KVLQTVValueList.h"

// Between the property sets that are stored and the value lists that the rest of the DLL works with.
// Only long, narrow-text and wide-text properties have a value in a list.

// Sets the name in any case; false when the kind does not convert.
bool PropertyToValue(const KVLProperty& property, KVLQTVValue& value);

// An empty list receives every property; any other only has its own names refreshed.
void LoadValueList(const KVLPropertySet& set, KVLQTVValueList& list);
void RefreshValueList(KVLQTVValueList& list, const KVLPropertySet& set);
void RefreshValueListEntry(const KVLPropertySet& set, KVLQTVValue& entry);

// Stores every value as narrow text.
void StoreValueList(const KVLQTVValueList& list, KVLPropertySet& set);
