#include "model/KVLAPOGlobalSettings.h"

#include "model/ValueListConversions.h"

bool KVLAPOGlobalSettings::OpenGlobal(const KVLAPOEndpointInfo& endpoint) {
  SetCallback(nullptr);
  const std::lock_guard guard(dataLock_);
  defaultList_.Set({kProcessEnable, 1L});
  defaultList_.Set({kMicMonitorEnable, 0L});
  StoreValueList(defaultList_, values_);
  return record_.Open(endpoint.settingsKeyPath, L"KvlApoGlobal", /*addMissing=*/true);
}
