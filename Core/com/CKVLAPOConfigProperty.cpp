#include "com/CKVLAPOConfigProperty.h"

#include "model/Text.h"

ComPtr<CKVLAPOConfigProperty> CKVLAPOConfigProperty::CreateInstanceFor(const KVLQTVValue& entry) {
  const auto property = ComObject<CKVLAPOConfigProperty>::Create();
  property->value_ = entry;
  return property;
}

STDMETHODIMP CKVLAPOConfigProperty::get_Key(BSTR* key) {
  return ComBoundary([&] { return CopyToBstr(value_.GetWideName(), key); });
}

STDMETHODIMP CKVLAPOConfigProperty::get_Value(BSTR* value) {
  return ComBoundary([&] { return CopyToBstr(value_.GetValueWideText(), value); });
}
