#include "com/CKVLAPOCOMControl.h"

#include <cstring>

namespace {

// Copies the 32 bits as they are: the library's scale type need not be one that the enumeration knows.
template <class Field, class Result>
HRESULT CopyField(const Field& field, Result* result) {
  static_assert(sizeof(Field) == sizeof(Result));
  if (!result) return E_POINTER;
  std::memcpy(result, &field, sizeof(field));
  return S_OK;
}

}  // namespace

ComPtr<CKVLAPOCOMControl> CKVLAPOCOMControl::CreateInstanceFor(
    CKVLOperatingMode& mode, const KVLQTVValue& entry, const CKVLOperatingMode::ListedControls& listed,
    size_t position) {
  auto control = ComObject<CKVLAPOCOMControl>::Create();
  control->Init(mode, entry, listed, position);
  return control;
}

void CKVLAPOCOMControl::Init(CKVLOperatingMode& mode, const KVLQTVValue& entry,
                             const CKVLOperatingMode::ListedControls& listed, size_t position) {
  owner_ = &mode;
  entry_ = &entry;
  listed_ = &listed;
  position_ = position;
  if (const KVLQTVControlInfo* descriptor = listed.descriptors[position]) descriptor_ = descriptor;
}

STDMETHODIMP CKVLAPOCOMControl::get_DisplayValue(BSTR* name) {
  return ComBoundary([&] { return CopyNarrowToBstr(descriptor_->name, name); });
}

STDMETHODIMP CKVLAPOCOMControl::get_Scale(KVL_QTV_SCALE* scale) {
  return CopyField(descriptor_->scaleType, scale);
}

STDMETHODIMP CKVLAPOCOMControl::get_MinValue(LONG* minimum) {
  return CopyField(descriptor_->minimum, minimum);
}

STDMETHODIMP CKVLAPOCOMControl::get_MaxValue(LONG* maximum) {
  return CopyField(descriptor_->maximum, maximum);
}

STDMETHODIMP CKVLAPOCOMControl::get_Value(LONG* value) {
  if (!value) return E_POINTER;
  if (!owner_) return E_FAIL;
  return ComBoundary([&] {
    const KVLQTVNameList& names = descriptor_->valueNames;
    const bool found = names.empty() ? owner_->GetControlValue(*listed_, position_, *value)
                                     : owner_->GetControlValueIndex(*listed_, position_, names, *value);
    return found ? S_OK : E_FAIL;
  });
}

STDMETHODIMP CKVLAPOCOMControl::put_Value(LONG value) {
  if (!owner_) return E_FAIL;
  return ComBoundary([&] {
    const KVLQTVNameList& names = descriptor_->valueNames;
    const bool stored = static_cast<ULONG>(value) < names.size()
                            ? owner_->SetControlValueByName({entry_->GetName(), names[value]}, names)
                            : owner_->SetControlValue({entry_->GetName(), value});
    return stored ? S_OK : E_FAIL;
  });
}
