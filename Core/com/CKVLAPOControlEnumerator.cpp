#include "com/CKVLAPOControlEnumerator.h"

#include "com/CKVLAPOCOMControl.h"
#include "model/ControlPrefix.h"
#include "model/Text.h"

namespace {

bool MatchControlName(const KVLQTVValue& entry, std::wstring_view name) {
  return entry.GetWideName() == name;
}

}  // namespace

ComPtr<CKVLAPOControlEnumerator> CKVLAPOControlEnumerator::CreateInstanceFor(KVLAPOControlType type,
                                                                             CKVLOperatingMode& mode) {
  const auto enumerator = ComObject<CKVLAPOControlEnumerator>::Create();
  ThrowIfFailed(enumerator->Init(type, mode));
  return enumerator;
}

HRESULT CKVLAPOControlEnumerator::Init(KVLAPOControlType type, CKVLOperatingMode& mode) {
  owner_ = &mode;
  switch (type) {
    case kKVLAPO_Cont_Public:
      controls_ = &mode.GetDefinition().GetPublicControls();
      break;
    case kKVLAPO_Cont_Private:
      controls_ = &mode.GetDefinition().GetPrivateControls();
      break;
    case kKVLAPO_Cont_Default:
      controls_ = &mode.GetDefinition().GetAllControls();
      break;
    default:
      return E_INVALIDARG;
  }
  listed_ = &mode.GetListedControls(*controls_);
  cursor_ = controls_->begin();
  return S_OK;
}

STDMETHODIMP CKVLAPOControlEnumerator::Next(IKVLAPOControl** control) {
  if (!control) return E_POINTER;
  if (cursor_ == controls_->end()) return S_FALSE;
  return ComBoundary([&] {
    *control =
        CKVLAPOCOMControl::CreateInstanceFor(*owner_.Get(), cursor_->second, *listed_, position_).Detach();
    ++cursor_;
    ++position_;
    return S_OK;
  });
}

STDMETHODIMP CKVLAPOControlEnumerator::GetControlFromName(BSTR name, IKVLAPOControl** control) {
  if (!name || !control) return E_POINTER;
  *control = nullptr;
  return ComBoundary([&] {
    const UniqueBstr mapped = MapControlPrefixBstr(name);
    const std::wstring_view wanted = BstrText(mapped ? mapped.get() : name);
    size_t position = 0;
    for (const auto& [key, entry] : *controls_) {
      if (MatchControlName(entry, wanted)) {
        *control = CKVLAPOCOMControl::CreateInstanceFor(*owner_.Get(), entry, *listed_, position).Detach();
        return S_OK;
      }
      ++position;
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  });
}
