#pragma once

#include "com/CKVLOperatingMode.h"

// One control of an operating mode, with its descriptor from the catalogue. A control that a client
// creates directly belongs to no mode and has no value.
class CKVLAPOCOMControl : public IKVLAPOControl {
 public:
  using Interfaces = InterfaceMap<IKVLAPOControl>;

  // `entry` is one of the controls of the mode's definition, and `descriptor` its descriptor in the
  // catalogue, or null.
  static ComPtr<CKVLAPOCOMControl> CreateInstanceFor(CKVLOperatingMode& mode, const KVLQTVValue& entry,
                                                     const KVLQTVControlInfo* descriptor);

  // The control's name as the processing library spells it.
  STDMETHODIMP get_DisplayValue(BSTR* name) override;
  STDMETHODIMP get_Scale(KVL_QTV_SCALE* scale) override;
  STDMETHODIMP get_MinValue(LONG* minimum) override;
  STDMETHODIMP get_MaxValue(LONG* maximum) override;
  STDMETHODIMP get_Value(LONG* value) override;
  STDMETHODIMP put_Value(LONG value) override;

 private:
  static inline const KVLQTVControlInfo kNoDescriptor;

  void Init(CKVLOperatingMode& mode, const KVLQTVValue& entry, const KVLQTVControlInfo* descriptor);

  // The entry and the descriptor never change, and the owner keeps both alive.
  ComPtr<CKVLOperatingMode> owner_;
  const KVLQTVValue* entry_ = nullptr;
  const KVLQTVControlInfo* descriptor_ = &kNoDescriptor;
};
