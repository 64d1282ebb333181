#include "offload/PublicControls.h"

#include "platform/ComPtr.h"
#include "platform/UniqueResource.h"

HRESULT CollectPublicControls(IKVLOperatingMode& mode, std::map<std::wstring, LONG>& controls) {
  controls.clear();
  ComPtr<IKVLAPOControlEnumerator> enumerator;
  const HRESULT result = mode.get_KVLAPOControlEnumerator(kKVLAPO_Cont_Public, &enumerator);
  if (FAILED(result)) return result;
  if (!enumerator) return E_FAIL;
  std::map<std::wstring, LONG> collected;
  for (;;) {
    ComPtr<IKVLAPOControl> control;
    const HRESULT next = enumerator->Next(&control);
    if (next == S_FALSE) break;
    // Anything else would be part of a mode, and a DSP must not run with only part of one.
    if (next != S_OK) return FAILED(next) ? next : E_FAIL;
    if (!control) return E_FAIL;
    UniqueBstr name;
    control->get_DisplayValue(name.put());
    // The processing library knows no control without a name, so the DSP has no place for one.
    if (!name || !*name.get()) continue;
    LONG value = 0;
    const HRESULT read = control->get_Value(&value);
    if (read != S_OK) return FAILED(read) ? read : E_FAIL;
    collected[name.get()] = value;
  }
  controls = std::move(collected);
  return result;
}
