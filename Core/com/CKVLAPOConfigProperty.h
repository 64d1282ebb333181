#pragma once

#include "KVL_Ostrel_Controller.h"
#include "model/KVLQTVValue.h"
#include "platform/ComObject.h"

// A copy of one configuration property.
class CKVLAPOConfigProperty : public IKVLAPOConfigProperty {
 public:
  using Interfaces = InterfaceMap<IKVLAPOConfigProperty>;

  static ComPtr<CKVLAPOConfigProperty> CreateInstanceFor(const KVLQTVValue& entry);

  STDMETHODIMP get_Key(BSTR* key) override;
  STDMETHODIMP get_Value(BSTR* value) override;

 private:
  KVLQTVValue value_;
};
