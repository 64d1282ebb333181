/*
 * Answers topology, connector, selector and property calls from a graph of parts held in memory. A
 * filter owns its parts, and each part points at those that feed it, so sources are added first
 * and searches run upstream. Connect leads from an endpoint's filter into an adapter's through the
 * peer of a bridge pin. Filters, parts and lists consult a shared FaultPlan, which decides whether
 * a call fails.
 */
#include "sim/Topology.h"

#include <algorithm>

namespace sim {
namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490);

// Writes an out-parameter, unless this is the call that fails.
template <class Result, class Value>
HRESULT Answer(FaultPlan& faults, Result* result, Value value) {
  // On failure the caller's variable keeps its old value.
  if (faults.Fails()) return E_FAIL;
  *result = value;
  return S_OK;
}

// Borrows its parts: a reference to the list does not keep them alive, so their filter has to
// outlive it.
class PartsList : public Unknown<IPartsList> {
 public:
  PartsList(std::vector<Part*> parts, FaultPlan& faults) : parts_(std::move(parts)), faults_(faults) {}

  STDMETHODIMP GetCount(UINT* count) override { return Answer(faults_, count, parts_.size()); }
  STDMETHODIMP GetPart(UINT index, IPart** part) override {
    return faults_.Fails() ? E_FAIL : HandOut(parts_.at(index), part);
  }

 private:
  std::vector<Part*> parts_;
  FaultPlan& faults_;
};

// Walks upstream from the part until it meets the source, so the graph must have no cycles. A part
// counts as feeding itself, which is also what ends the search on a match.
bool Feeds(const IPart* source, const Part& part) {
  return source == &part ||
         std::ranges::any_of(part.incoming, [&](Part* next) { return Feeds(source, *next); });
}

}  // namespace

// The id depends on IsConnector, so kind has to be declared before localId. Pin 2 becomes 0x10002
// and subunit 0 becomes 0x20000; a number must stay below 0x10000 to leave the flags intact.
Part::Part(Filter& filter, Kind partKind, UINT number, std::vector<Part*> sources)
    : kind(partKind),
      localId((IsConnector() ? 0x10000 : 0x20000) | number),
      incoming(sources),
      filter_(filter) {}

STDMETHODIMP Part::GetLocalId(UINT* id) { return Answer(filter_.faults, id, localId); }

STDMETHODIMP Part::GetPartType(PartType* type) {
  return broken ? E_UNEXPECTED : Answer(filter_.faults, type, IsConnector() ? Connector : Subunit);
}

STDMETHODIMP Part::EnumPartsIncoming(IPartsList** parts) {
  if (filter_.faults.Fails()) return E_FAIL;
  // A part without sources answers with an error, not with an empty list.
  return incoming.empty() ? kNotFound : Make<PartsList>(incoming, filter_.faults).CopyTo(parts);
}

STDMETHODIMP Part::GetTopologyObjects(IDeviceTopology** topology) {
  return filter_.faults.Fails() ? E_FAIL : HandOut(&filter_, topology);
}

STDMETHODIMP Part::Activate(DWORD, REFIID iid, void** object) {
  // Every part implements both selector interfaces, so QueryInterface alone would offer them on a
  // plain pin; the kind has to decide first.
  const bool offered = (kind == kInputSelector && iid == __uuidof(IAudioInputSelector)) ||
                       (kind == kOutputSelector && iid == __uuidof(IAudioOutputSelector));
  return filter_.faults.Fails() || !offered ? E_NOINTERFACE : QueryInterface(iid, object);
}

STDMETHODIMP Part::GetType(ConnectorType* type) {
  return Answer(filter_.faults, type, kind == kSoftwarePin ? Software_IO : Physical_Internal);
}

STDMETHODIMP Part::IsConnected(BOOL* connected) { return Answer(filter_.faults, connected, peer != nullptr); }

STDMETHODIMP Part::GetConnectedTo(IConnector** connector) {
  // An unconnected pin and a planned failure give the same result.
  return filter_.faults.Fails() || !peer ? kNotFound : HandOut(peer, connector);
}

STDMETHODIMP Part::SetSelection(UINT id, LPCGUID) { return Answer(filter_.faults, &selection, id); }

Filter& Filter::Of(Device& device, FaultPlan& faults) {
  const ComPtr<Filter> filter = Make<Filter>(device.id, faults);
  for (const IID& iid : {__uuidof(IDeviceTopology), __uuidof(IKsControl)}) {
    // Each callback captures its own counted reference. These outlast the local pointer and keep
    // the returned filter valid.
    device.OnActivate(iid, [=](void** object) { return filter->QueryInterface(iid, object); });
  }
  return *filter.Get();
}

Filter& Filter::Add(Machine& machine) {
  return Of(machine.AddFilter(L"{2}.filter" + std::to_wstring(machine.enumerator->devices.size())),
            machine.faults);
}

Part& Filter::AddPart(Part::Kind kind, UINT number, std::vector<Part*> incoming) {
  Part& part = *parts_.emplace_back(Make<Part>(*this, kind, number, std::move(incoming))).Get();
  // Connectors are indexed in the order they were added, whatever their pin numbers.
  if (part.IsConnector()) connectors_.push_back(&part);
  return part;
}

STDMETHODIMP Filter::GetConnectorCount(UINT* count) { return Answer(faults, count, connectors_.size()); }

STDMETHODIMP Filter::GetConnector(UINT index, IConnector** connector) {
  return faults.Fails() || index >= connectors_.size() ? E_FAIL : HandOut(connectors_[index], connector);
}

STDMETHODIMP Filter::GetDeviceId(LPWSTR* id) {
  return faults.Fails() ? E_FAIL : CopyToTaskMemory(deviceId_, id);
}

// Two pins count as having a path when their signals meet.
STDMETHODIMP Filter::GetSignalPath(IPart* from, IPart* to, BOOL rejectMixedPaths, IPartsList** parts) {
  if (faults.Fails() || !rejectMixedPaths) return E_FAIL;
  for (const ComPtr<Part>& part : parts_) {
    // The first part in order of adding wins. With pins 0 and 1 feeding an engine that feeds a
    // bridge pin, the engine is found before the bridge pin.
    if (Feeds(from, *part.Get()) && Feeds(to, *part.Get())) {
      return Make<PartsList>(std::vector{part.Get()}, faults).CopyTo(parts);
    }
  }
  return kNotFound;
}

STDMETHODIMP Filter::KsProperty(KSPROPERTY* property, ULONG requestSize, void* data, ULONG dataSize,
                                ULONG* returned) {
  if (faults.Fails()) return E_FAIL;
  const Bytes request = BytesAt(property, requestSize);
  // Other property sets go to the driver before the checks below, which fit only this one.
  if (Read<GUID>(request, 0) != ParseGuid(L"{3A2F82DC-886F-4BAA-9EB4-082B9025C536}")) {
    return driver ? driver->Handle(request, {static_cast<uint8_t*>(data), dataSize}, *returned) : kNotFound;
  }
  if (requestSize != 32 || Read<uint32_t>(request, 16) != 6 || Read<uint32_t>(request, 20) != 0x10000001 ||
      Read<uint32_t>(request, 28) != 0 || dataSize != 12) {
    return E_INVALIDARG;
  }
  const auto pin = offloadPins.find(Read<uint32_t>(request, 24));
  if (pin == offloadPins.end()) return kNotFound;
  const uint32_t descriptor[] = {pin->first, pin->second, /*loopback*/ 99};
  // The assignment gives the copy and the caller the same size, 3 * 4 = 12 bytes, which is the
  // buffer size demanded above.
  std::memcpy(data, descriptor, *returned = sizeof(descriptor));
  return S_OK;
}

void Connect(Machine& machine, Device& endpoint, Part& outputPin) {
  Filter::Of(endpoint, machine.faults).AddPart(Part::kBridgePin, 0).peer = &outputPin;
}

std::shared_ptr<SkylakeDriver> AddSkylakeDsp(Machine& machine, Device& endpoint) {
  Filter& wave = Filter::Add(machine);
  // The pins are arguments, made from left to right before the engine itself, so pins 0 and 1
  // become connectors 0 and 1.
  Part& engine = wave.AddPart(Part::kSubunit, 0,
                              {&wave.AddPart(Part::kSoftwarePin, 0), &wave.AddPart(Part::kSoftwarePin, 1)});
  Connect(machine, endpoint, wave.AddPart(Part::kBridgePin, 2, {&engine}));
  wave.offloadPins[0] = 1;
  wave.driver = std::make_shared<SkylakeDriver>();
  wave.driver->pins[1].modules = {SkylakeDriver::Module::Other(), SkylakeDriver::Module::Ours()};
  // The filter shares this driver, so later changes by the caller affect its answers.
  return wave.driver;
}

}  // namespace sim
