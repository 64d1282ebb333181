#include "model/KVLAPOGlobalSettings.h"

#include "model/ValueListConversions.h"

bool KVLAPOGlobalSettings::OpenGlobal(const KVLAPOEndpointInfo& endpoint) {
  SetCallback(nullptr);
  const std::lock_guard guard(dataLock_);
  defaultList_.Set({kProcessEnable, 1L});
  defaultList_.Set({kMicMonitorEnable, 0L});
  StoreValueList(defaultList_, values_);
  // The record's other names are not taken up but passed on as they are stored at each write: held, they
  // would be written back from memory over another writer's newer value, or after it deleted them.
  return record_.Open(endpoint.settingsKeyPath, L"KvlApoGlobal", /*addMissing=*/false);
}
