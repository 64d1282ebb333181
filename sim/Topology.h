// The device topology behind an endpoint, shaped freely. Signals flow from a part's `incoming` to the part.
#pragma once

#include <mmdeviceapi.h>
#include <devicetopology.h>

#include <memory>

#include "sim/Machine.h"
#include "sim/SkylakeDriver.h"

namespace sim {

class Filter;

// A connector or a subunit. It belongs to its filter.
class Part : public Unknown<IPart, IConnector, IAudioInputSelector, IAudioOutputSelector> {
 public:
  enum Kind { kSoftwarePin, kBridgePin, kSubunit, kInputSelector, kOutputSelector };

  Part(Filter& filter, Kind partKind, UINT number, std::vector<Part*> sources);

  bool IsConnector() const { return kind == kSoftwarePin || kind == kBridgePin; }

  const Kind kind;
  const UINT localId;  // the pin or node number, under flags in the upper half
  std::vector<Part*> incoming;
  Part* peer = nullptr;  // of a connector: the one upstream of it, in another filter
  UINT selection = 0;    // of a selector
  bool broken = false;   // it cannot tell its type

  STDMETHODIMP GetLocalId(UINT* id) override;
  STDMETHODIMP GetPartType(PartType* type) override;
  STDMETHODIMP EnumPartsIncoming(IPartsList** parts) override;
  STDMETHODIMP GetTopologyObjects(IDeviceTopology** topology) override;
  STDMETHODIMP Activate(DWORD context, REFIID iid, void** object) override;
  STDMETHODIMP GetType(ConnectorType* type) override;
  STDMETHODIMP IsConnected(BOOL* connected) override;
  STDMETHODIMP GetConnectedTo(IConnector** connector) override;
  STDMETHODIMP SetSelection(UINT id, LPCGUID eventContext) override;

  STDMETHODIMP GetName(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetGlobalId(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetSubType(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetControlInterfaceCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetControlInterface(UINT, IControlInterface**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumPartsOutgoing(IPartsList**) override { return E_NOTIMPL; }
  STDMETHODIMP RegisterControlChangeCallback(REFGUID, IControlChangeNotify*) override { return E_NOTIMPL; }
  STDMETHODIMP UnregisterControlChangeCallback(IControlChangeNotify*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDataFlow(DataFlow*) override { return E_NOTIMPL; }
  STDMETHODIMP ConnectTo(IConnector*) override { return E_NOTIMPL; }
  STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
  STDMETHODIMP GetConnectorIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDeviceIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetSelection(UINT*) override { return E_NOTIMPL; }

 private:
  Filter& filter_;
};

// The inside of one device: an endpoint, or a filter of the audio adapter.
class Filter : public Unknown<IDeviceTopology, IKsControl> {
 public:
  // The device keeps the filter alive.
  static Filter& Of(Device& device, FaultPlan& faults);
  static Filter& Add(Machine& machine);

  Filter(std::wstring deviceId, FaultPlan& faultPlan) : faults(faultPlan), deviceId_(std::move(deviceId)) {}

  Part& AddPart(Part::Kind kind, UINT number, std::vector<Part*> incoming = {});

  FaultPlan& faults;
  // What the audio-engine descriptor names for a pin; for any other pin the request fails.
  std::map<UINT, uint32_t> offloadPins;
  // Takes all other properties.
  std::shared_ptr<SkylakeDriver> driver;

  STDMETHODIMP GetConnectorCount(UINT* count) override;
  STDMETHODIMP GetConnector(UINT index, IConnector** connector) override;
  STDMETHODIMP GetDeviceId(LPWSTR* id) override;
  STDMETHODIMP GetSignalPath(IPart* from, IPart* to, BOOL rejectMixedPaths, IPartsList** parts) override;
  STDMETHODIMP KsProperty(KSPROPERTY* request, ULONG requestSize, void* data, ULONG dataSize,
                          ULONG* returned) override;

  STDMETHODIMP GetSubunitCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetSubunit(UINT, ISubUnit**) override { return E_NOTIMPL; }
  STDMETHODIMP GetPartById(UINT, IPart**) override { return E_NOTIMPL; }
  STDMETHODIMP KsMethod(KSMETHOD*, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP KsEvent(KSEVENT*, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  std::wstring deviceId_;
  std::vector<ComPtr<Part>> parts_;
  std::vector<Part*> connectors_;
};

// Lets the endpoint play what comes out of a filter's pin.
void Connect(Machine& machine, Device& endpoint, Part& outputPin);

// The simplest adapter with the module: one wave filter, whose host pin 0 names pin 1 as the offload pin.
std::shared_ptr<SkylakeDriver> AddSkylakeDsp(Machine& machine, Device& endpoint);

}  // namespace sim
