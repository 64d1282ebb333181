#pragma once

#include "com/CKVLOperatingMode.h"

// Walks a mode's public, private or combined controls in the order of their names.
class CKVLAPOControlEnumerator : public IKVLAPOControlEnumerator2 {
 public:
  using Interfaces = InterfaceMap<IKVLAPOControlEnumerator, IKVLAPOControlEnumerator2>;

  static ComPtr<CKVLAPOControlEnumerator> CreateInstanceFor(KVLAPOControlType type, CKVLOperatingMode& mode);

  STDMETHODIMP Next(IKVLAPOControl** control) override;
  STDMETHODIMP GetControlFromName(BSTR name, IKVLAPOControl** control) override;

 private:
  HRESULT Init(KVLAPOControlType type, CKVLOperatingMode& mode);

  ComPtr<CKVLOperatingMode> owner_;
  const KVLQTVValueList* controls_ = nullptr;                  // in the owner's definition
  const CKVLOperatingMode::ListedControls* listed_ = nullptr;  // the same list, kept by the owner
  KVLQTVValueMap::const_iterator cursor_;
  size_t position_ = 0;  // of the cursor
};
