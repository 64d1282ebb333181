/*
 * Simulates an audio endpoint as a COM object whose answers come from its own fields. Activations
 * are served by callbacks that others register, and properties through a read-only store. Calls
 * are reported to the onCall hook, and those that can fail also ask the fault plan.
 */
#include "sim/Device.h"

#include <shlwapi.h>

namespace sim {
namespace {

// Holds its own copy of the entries, so a store that is already open does not see later changes to
// the device.
class PropertyStore : public Unknown<IPropertyStore> {
 public:
  explicit PropertyStore(Device::Store entries) : entries_(std::move(entries)) {}

  STDMETHODIMP GetCount(DWORD* count) override {
    *count = entries_.size();
    return S_OK;
  }

  STDMETHODIMP GetAt(DWORD index, PROPERTYKEY* key) override {
    if (index >= entries_.size()) return E_INVALIDARG;
    *key = entries_[index].first;
    return S_OK;
  }

  // Like Windows, it answers an unknown key with an empty value.
  STDMETHODIMP GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    *value = {};
    // The first entry with a matching key wins. Text is returned as a copy that the caller must
    // free, as PropVariantClear does; the other kind of entry is a plain number.
    for (const auto& [entryKey, entry] : entries_) {
      if (entryKey.fmtid != key.fmtid || entryKey.pid != key.pid) continue;
      if (const auto* text = std::get_if<std::wstring>(&entry)) {
        value->vt = VT_LPWSTR;
        return CopyToTaskMemory(*text, &value->pwszVal);
      }
      value->vt = VT_UI4;
      value->ulVal = std::get<ULONG>(entry);
    }
    return S_OK;
  }

  STDMETHODIMP SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
  STDMETHODIMP Commit() override { return STG_E_ACCESSDENIED; }

 private:
  Device::Store entries_;
};

}  // namespace

HRESULT CopyToTaskMemory(const std::wstring& text, LPWSTR* result) { return SHStrDupW(text.c_str(), result); }

void Device::OnActivate(REFIID iid, std::function<HRESULT(void**)> activate) {
  // New callbacks go to the front and Activate takes the first match, so a later registration for
  // the same interface replaces an earlier one.
  activations_.emplace(activations_.begin(), iid, std::move(activate));
}

std::wstring Device::KeyPath() const {
  return std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\") +
         (flow == eCapture ? L"Capture\\" : L"Render\\") + Guid();
}

MachineKey Device::Properties() const { return {KeyPath() + L"\\Properties"}; }
MachineKey Device::FxProperties() const { return {KeyPath() + L"\\FxProperties"}; }
MachineKey Device::Settings() const { return {L"Software\\KVL Labs\\APO\\" + Guid()}; }

void Device::NoteCall() {
  if (onCall) onCall();
}

// Notes the call before asking the plan, so the hook hears of struck calls too.
bool Device::Fails() {
  NoteCall();
  return faults_.Fails();
}

STDMETHODIMP Device::QueryInterface(REFIID iid, void** object) {
  // Reference counting and interface queries are noted but do not ask the fault plan, so they use
  // up none of its faults.
  NoteCall();
  return Unknown::QueryInterface(iid, object);
}

STDMETHODIMP_(ULONG) Device::AddRef() {
  NoteCall();
  return Unknown::AddRef();
}

STDMETHODIMP_(ULONG) Device::Release() {
  NoteCall();
  return Unknown::Release();
}

STDMETHODIMP Device::Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) {
  *object = nullptr;
  if (Fails()) return E_FAIL;
  for (const auto& [offered, activate] : activations_) {
    if (offered == iid) return activate(object);
  }
  return E_NOINTERFACE;
}

STDMETHODIMP Device::OpenPropertyStore(DWORD access, IPropertyStore** result) {
  NoteCall();
  // Asking for anything but read access is refused before the fault plan is consulted.
  if (access != STGM_READ) return E_ACCESSDENIED;
  return faults_.Fails() ? E_FAIL : Make<PropertyStore>(store).CopyTo(result);
}

STDMETHODIMP Device::GetId(LPWSTR* result) { return Fails() ? E_FAIL : CopyToTaskMemory(id, result); }

STDMETHODIMP Device::GetState(DWORD* result) {
  if (Fails()) return E_FAIL;
  *result = state;
  return S_OK;
}

STDMETHODIMP Device::GetDataFlow(EDataFlow* result) {
  // The plan is asked first, so the call counts there even when the device has no flow to report.
  if (Fails() || !flow) return E_FAIL;
  *result = *flow;
  return S_OK;
}

}  // namespace sim
