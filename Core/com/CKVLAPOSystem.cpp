#include "com/CKVLAPOSystem.h"

#include "com/CKVLEndpointEnumerator.h"
#include "model/Paths.h"

namespace {

constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x801F0007);
// A plain Win32 number, so it counts as a success. Clients test for it.
constexpr HRESULT kAlreadyInitialized = ERROR_ALREADY_INITIALIZED;

}  // namespace

STDMETHODIMP CKVLAPOSystem::InitializeSystem(BSTR libraryFolder) {
  if (catalogue_) return kAlreadyInitialized;
  return ComBoundary([&] {
    const std::wstring folder =
        libraryFolder && *libraryFolder ? libraryFolder : GetFolderOf(GetModulePath(Module::handle));
    catalogue_ = std::make_unique<KVLAPOProcessInfo>(WithTrailingBackslash(folder).c_str());
    return S_OK;
  });
}

STDMETHODIMP CKVLAPOSystem::EnumerateKVLEndpoints(IKVLEndpointEnumerator** enumerator) {
  if (!enumerator) return E_POINTER;
  if (!catalogue_) return kNotInitialized;
  return ComBoundary([&] { return CKVLEndpointEnumerator::CreateInstanceFor(*this).CopyTo(enumerator); });
}
