#include "com/CKVLAPOConfigEnumerator.h"

#include "com/CKVLAPOConfigProperty.h"

namespace {

bool MatchConfigKey(const KVLQTVValue& entry, std::wstring_view key) {
  return EqualsIgnoringCase(entry.GetWideName(), key);
}

}  // namespace

ComPtr<CKVLAPOConfigEnumerator> CKVLAPOConfigEnumerator::CreateInstanceFor(CKVLCOMEndpointInfo& endpoint) {
  const auto enumerator = ComObject<CKVLAPOConfigEnumerator>::Create();
  enumerator->owner_ = &endpoint;
  enumerator->properties_ = endpoint.GetConfiguration().GetProperties();
  enumerator->cursor_ = enumerator->properties_.begin();
  return enumerator;
}

STDMETHODIMP CKVLAPOConfigEnumerator::Next(IKVLAPOConfigProperty** property) {
  if (!property) return E_POINTER;
  if (cursor_ == properties_.end()) return S_FALSE;
  return ComBoundary([&] {
    ThrowIfFailed(CKVLAPOConfigProperty::CreateInstanceFor(cursor_->second).CopyTo(property));
    ++cursor_;
    return S_OK;
  });
}

STDMETHODIMP CKVLAPOConfigEnumerator::get_ConfigProperty(BSTR key, IKVLAPOConfigProperty** property) {
  if (!key) return E_POINTER;
  return ComBoundary([&] {
    for (const auto& [name, entry] : properties_) {
      if (MatchConfigKey(entry, BstrText(key))) {
        return CKVLAPOConfigProperty::CreateInstanceFor(entry).CopyTo(property);
      }
    }
    return E_INVALIDARG;
  });
}
