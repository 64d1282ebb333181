#include "offload/PublicControls.h"

#include "platform/ComPtr.h"
#include "platform/UniqueResource.h"

HRESULT CollectPublicControls(IKVLOperatingMode& mode, std::map<std::wstring, LONG>& controls) {
  controls.clear();
  ComPtr<IKVLAPOControlEnumerator> enumerator;
  const HRESULT result = mode.get_KVLAPOControlEnumerator(kKVLAPO_Cont_Public, &enumerator);
  if (FAILED(result)) return result;
  for (ComPtr<IKVLAPOControl> control; enumerator->Next(&control) == S_OK;) {
    UniqueBstr name;
    LONG value = 0;
    control->get_DisplayValue(name.put());
    if (SUCCEEDED(control->get_Value(&value)) && name && *name.get()) controls[name.get()] = value;
  }
  return result;
}
