#include "offload/intel/skylake/WaveFilterSearch.h"

#include "model/AudioDevices.h"
#include "platform/ComBoundary.h"
#include "platform/UniqueResource.h"

namespace {

// The low half of a part's local id is its pin or node id.
constexpr UINT kPartIdMask = 0xFFFF;

// The driver describes the topology, and a circle in it would be walked for ever. A real path has a few dozen
// parts.
constexpr int kMaxPartsPerEndpoint = 1024;

struct alignas(KSPROPERTY) AudioEngineDescriptorRequest {
  GUID set = {0x3A2F82DC, 0x886F, 0x4BAA, {0x9E, 0xB4, 0x08, 0x2B, 0x90, 0x25, 0xC5, 0x36}};
  uint32_t id = 6;
  uint32_t flags = 0x10000001;  // get, of a topology node
  uint32_t nodeId;
  uint32_t reserved = 0;
};
static_assert(sizeof(AudioEngineDescriptorRequest) == 32);

struct AudioEngineDescriptor {
  uint32_t hostPinId;
  uint32_t offloadPinId;
  uint32_t loopbackPinId;
};

// What a getter hands out; throws when it fails.
template <class Interface, class Result>
Result Get(Interface& object, HRESULT (Interface::*getter)(Result*)) {
  Result result = {};
  ThrowIfFailed((object.*getter)(&result));
  return result;
}

template <class Interface, class Result>
ComPtr<Result> Get(Interface& object, HRESULT (Interface::*getter)(Result**)) {
  ComPtr<Result> result;
  ThrowIfFailed((object.*getter)(&result));
  return result;
}

ComPtr<IPart> PartOf(const ComPtr<IConnector>& connector) {
  ComPtr<IPart> part;
  ThrowIfFailed(connector.As(&part));
  return part;
}

// False when the subunit is no such selector.
template <class Selector>
bool Select(IPart& subunit, IPart& selected) {
  ComPtr<Selector> selector;
  if (FAILED(subunit.Activate(CLSCTX_ALL, __uuidof(Selector), &selector))) return false;
  ThrowIfFailed(selector->SetSelection(Get(selected, &IPart::GetLocalId), nullptr));
  return true;
}

}  // namespace

ComPtr<IKsControl> WaveFilterSearch::FindWaveFilter(ComPtr<IConnector> start) {
  connector_ = std::move(start);
  needsFallback_ = false;
  partsWalked_ = 0;
  try {
    FollowChain();
    if (Get(*connector_.Get(), &IConnector::GetType) != Software_IO) return nullptr;
    const ComPtr<IDeviceTopology> waveFilter = Get(*PartOf(connector_).Get(), &IPart::GetTopologyObjects);
    AddPinsOnSignalPath(*waveFilter.Get());
    return OpenControl(*waveFilter.Get());
  } catch (const HResultError&) {
    return nullptr;
  }
}

// The chain ends at the connector through which software feeds the adapter.
void WaveFilterSearch::FollowChain() {
  while (Get(*connector_.Get(), &IConnector::IsConnected) ||
         Get(*connector_.Get(), &IConnector::GetType) != Software_IO) {
    const ComPtr<IPart> peer = PartOf(Get(*connector_.Get(), &IConnector::GetConnectedTo));
    if (WalkPartsUpstream(*peer.Get()) != S_OK) throw HResultError{E_FAIL};
  }
}

HRESULT WaveFilterSearch::WalkPartsUpstream(IPart& part) {
  if (++partsWalked_ > kMaxPartsPerEndpoint) return E_FAIL;
  return ComBoundary([&] {
    ComPtr<IPartsList> incoming;
    if (FAILED(part.EnumPartsIncoming(&incoming)) || !incoming) return S_FALSE;
    const UINT count = Get(*incoming.Get(), &IPartsList::GetCount);
    for (UINT index = 0; index < count; ++index) {
      ComPtr<IPart> next;
      ThrowIfFailed(incoming->GetPart(index, &next));
      const PartType type = Get(*next.Get(), &IPart::GetPartType);
      if (type == Connector) {
        ReachConnector(part, next);
        return S_OK;
      }
      if (!Select<IAudioInputSelector>(*next.Get(), part)) Select<IAudioOutputSelector>(*next.Get(), part);
      // A branch that merely ends decides the walk; only one that fails is passed over.
      if (const HRESULT result = WalkPartsUpstream(*next.Get()); SUCCEEDED(result)) return result;
    }
    return S_FALSE;
  });
}

void WaveFilterSearch::ReachConnector(IPart& downstream, const ComPtr<IPart>& connectorPart) {
  ComPtr<IConnector> connector;
  ThrowIfFailed(connectorPart.As(&connector));
  const ComPtr<IKsControl> control = OpenControl(*Get(downstream, &IPart::GetTopologyObjects).Get());

  UINT localId = 0;
  HRESULT result = connectorPart->GetLocalId(&localId);
  AudioEngineDescriptor descriptor = {};
  if (SUCCEEDED(result)) {
    AudioEngineDescriptorRequest request = {.nodeId = localId & kPartIdMask};
    ULONG returned = 0;
    result = control->KsProperty(reinterpret_cast<KSPROPERTY*>(&request), sizeof(request), &descriptor,
                                 sizeof(descriptor), &returned);
  }
  if (SUCCEEDED(result)) {
    candidatePins_.insert(descriptor.offloadPinId);
  } else {
    needsFallback_ = true;
  }
  fromPart_ = connectorPart;
  connector_ = connector;
}

void WaveFilterSearch::AddPinsOnSignalPath(IDeviceTopology& waveFilter) {
  const UINT count = Get(waveFilter, &IDeviceTopology::GetConnectorCount);
  for (UINT index = 0; index < count; ++index) {
    ComPtr<IConnector> connector;
    if (FAILED(waveFilter.GetConnector(index, &connector))) continue;
    ConnectorType type = Unknown_Connector;
    if (FAILED(connector->GetType(&type))) return;
    if (type != Software_IO) continue;
    ComPtr<IPart> part;
    if (FAILED(connector.As(&part))) return;
    ComPtr<IPartsList> path;
    UINT localId = 0;
    if (SUCCEEDED(waveFilter.GetSignalPath(fromPart_.Get(), part.Get(), TRUE, &path)) && needsFallback_ &&
        SUCCEEDED(part->GetLocalId(&localId))) {
      candidatePins_.insert(localId & kPartIdMask);
    }
  }
}

ComPtr<IKsControl> WaveFilterSearch::OpenControl(IDeviceTopology& filter) {
  UniqueTaskMemory<wchar_t> id;
  ComPtr<IMMDevice> device;
  ComPtr<IKsControl> control;
  ThrowIfFailed(filter.GetDeviceId(id.put()));
  ThrowIfFailed(enumerator_.GetDevice(id.get(), &device));
  ThrowIfFailed(ActivateDevice(*device.Get(), control));
  return control;
}
