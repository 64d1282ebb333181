#pragma once

#include "com/CKVLCOMEndpointInfo.h"

// Walks, in the order of their names, the configuration properties that an endpoint had when the
// enumerator was made. One that a client creates directly has none.
class CKVLAPOConfigEnumerator : public IKVLAPOConfigEnumerator {
 public:
  using Interfaces = InterfaceMap<IKVLAPOConfigEnumerator>;

  static ComPtr<CKVLAPOConfigEnumerator> CreateInstanceFor(CKVLCOMEndpointInfo& endpoint);

  STDMETHODIMP Next(IKVLAPOConfigProperty** property) override;
  STDMETHODIMP get_ConfigProperty(BSTR key, IKVLAPOConfigProperty** property) override;

 private:
  ComPtr<CKVLCOMEndpointInfo> owner_;
  KVLQTVValueList properties_;
  KVLQTVValueMap::const_iterator cursor_ = properties_.begin();
};
