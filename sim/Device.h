#pragma once

#include <mmdeviceapi.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "sim/FaultPlan.h"
#include "sim/RegistrySandbox.h"
#include "sim/Unknown.h"

namespace sim {

// Hands a text out as COM does.
HRESULT CopyToTaskMemory(const std::wstring& text, LPWSTR* result);

// A device of the audio system: an endpoint, or a filter behind one.
class Device : public Unknown<IMMDevice, IMMEndpoint> {
 public:
  using StoreValue = std::variant<std::wstring, ULONG>;
  using Store = std::vector<std::pair<PROPERTYKEY, StoreValue>>;

  Device(std::wstring deviceId, FaultPlan& faults) : id(std::move(deviceId)), faults_(faults) {}

  // Says what Activate gives for an interface.
  void OnActivate(REFIID iid, std::function<HRESULT(void** object)> activate);

  // An endpoint's registry keys, and the settings key that it has by default.
  MachineKey Properties() const;
  MachineKey FxProperties() const;
  MachineKey Settings() const;

  const std::wstring id;
  std::optional<EDataFlow> flow;  // none for a filter
  DWORD state = DEVICE_STATE_ACTIVE;
  Store store;
  // Called at each call into the device, its references included.
  std::function<void()> onCall;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Activate(REFIID iid, DWORD context, PROPVARIANT* parameters, void** object) override;
  STDMETHODIMP OpenPropertyStore(DWORD access, IPropertyStore** result) override;
  STDMETHODIMP GetId(LPWSTR* result) override;
  STDMETHODIMP GetState(DWORD* result) override;
  STDMETHODIMP GetDataFlow(EDataFlow* result) override;

 private:
  std::wstring Guid() const { return id.substr(id.rfind(L'{')); }
  std::wstring KeyPath() const;
  void NoteCall();
  // Tells of the call, and whether the fault plan strikes it.
  bool Fails();

  FaultPlan& faults_;
  std::vector<std::pair<IID, std::function<HRESULT(void**)>>> activations_;
};

}  // namespace sim
