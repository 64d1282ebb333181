#include "com/CKVLAPOOpModeEnumerator.h"

#include "com/CKVLOperatingMode.h"

ComPtr<CKVLAPOOpModeEnumerator> CKVLAPOOpModeEnumerator::CreateInstanceFor(CKVLCOMEndpointInfo& endpoint) {
  const auto enumerator = ComObject<CKVLAPOOpModeEnumerator>::Create();
  enumerator->owner_ = &endpoint;
  enumerator->modes_ = endpoint.GetConfiguration().GetOperatingModes();
  return enumerator;
}

STDMETHODIMP CKVLAPOOpModeEnumerator::Next(IKVLOperatingMode** mode) {
  if (cursor_ == modes_.size()) return S_FALSE;
  // The cursor moves on even when this mode cannot be handed out.
  return ComBoundary(
      [&] { return CKVLOperatingMode::CreateInstanceFor(*owner_.Get(), modes_[cursor_++]).CopyTo(mode); });
}
