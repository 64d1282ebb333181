#pragma once

#include "com/CKVLCOMEndpointInfo.h"

// Walks the operating modes that an endpoint had when the enumerator was made.
class CKVLAPOOpModeEnumerator : public IKVLAPOOpModeEnumerator {
 public:
  using Interfaces = InterfaceMap<IKVLAPOOpModeEnumerator>;

  static ComPtr<CKVLAPOOpModeEnumerator> CreateInstanceFor(CKVLCOMEndpointInfo& endpoint);

  STDMETHODIMP Next(IKVLOperatingMode** mode) override;

 private:
  ComPtr<CKVLCOMEndpointInfo> owner_;
  KVLAPOConfigurationFile::Modes modes_;
  size_t cursor_ = 0;
};
