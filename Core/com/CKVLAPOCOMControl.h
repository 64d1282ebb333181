#pragma once

#include "com/CKVLOperatingMode.h"

// One control of an operating mode, with its descriptor from the catalogue. A control that a client
// creates directly belongs to no mode and has no value.
class CKVLAPOCOMControl : public IKVLAPOControl {
 public:
  using Interfaces = InterfaceMap<IKVLAPOControl>;

  // `entry` is the control at `position` in one of the lists of the mode's definition.
  static ComPtr<CKVLAPOCOMControl> CreateInstanceFor(CKVLOperatingMode& mode, const KVLQTVValue& entry,
                                                     const CKVLOperatingMode::ListedControls& listed,
                                                     size_t position);

  // The control's name as the processing library spells it.
  STDMETHODIMP get_DisplayValue(BSTR* name) override;
  STDMETHODIMP get_Scale(KVL_QTV_SCALE* scale) override;
  STDMETHODIMP get_MinValue(LONG* minimum) override;
  STDMETHODIMP get_MaxValue(LONG* maximum) override;
  STDMETHODIMP get_Value(LONG* value) override;
  STDMETHODIMP put_Value(LONG value) override;

 private:
  static inline const KVLQTVControlInfo kNoDescriptor;

  void Init(CKVLOperatingMode& mode, const KVLQTVValue& entry,
            const CKVLOperatingMode::ListedControls& listed, size_t position);

  // The entry, the list and the descriptor never change, and the owner keeps them alive.
  ComPtr<CKVLOperatingMode> owner_;
  const KVLQTVValue* entry_ = nullptr;
  const CKVLOperatingMode::ListedControls* listed_ = nullptr;
  size_t position_ = 0;  // of the entry in the list
  const KVLQTVControlInfo* descriptor_ = &kNoDescriptor;
};
