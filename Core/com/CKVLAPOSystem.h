#pragma once

#include <memory>

#include "KVL_Ostrel_Controller.h"
#include "model/KVLAPOProcessInfo.h"
#include "platform/ComObject.h"

// The object that a client starts from. It owns the catalogue of controls and lists the endpoints.
class CKVLAPOSystem : public IKVLAPOSystem {
 public:
  using Interfaces = InterfaceMap<IKVLAPOSystem>;

  // Only an initialised system has children to ask, and its catalogue never changes.
  const KVLAPOProcessInfo& GetCatalogue() const { return *catalogue_; }

  STDMETHODIMP EnumerateKVLEndpoints(IKVLEndpointEnumerator** enumerator) override;
  STDMETHODIMP InitializeSystem(BSTR libraryFolder) override;

 private:
  std::unique_ptr<KVLAPOProcessInfo> catalogue_;  // null until initialised
};
