/*
 * Finds the wave filter pin that carries the post-processing module, and turns each request to
 * that module into a kernel-streaming property call. The search probes the candidate pins of the
 * matching endpoints and leaves the pin id and module type of the accepted one in members; Adopt
 * then binds the filter and registers the change event. Later requests pass through Send, which
 * joins those members to a property's id, access and length, so no other pin may be probed once a
 * filter is bound. Parameter blocks travel in an envelope of fixed size that states how many of
 * its bytes count.
 */
#include "offload/intel/skylake/QMXAPOIntelDriverInterface_SKL.h"

#include <cstring>
#include <new>

#include "model/AudioDevices.h"
#include "model/Text.h"
#include "offload/intel/skylake/WaveFilterSearch.h"
#include "platform/ComBoundary.h"
#include "platform/Module.h"
#include "platform/UniqueResource.h"

namespace {

constexpr GUID kPropertySet = {0xBAE9CE37, 0xAA99, 0x4BC7, {0x9B, 0xDF, 0x4C, 0xBF, 0x3D, 0x23, 0xE1, 0xB9}};
constexpr GUID kInterfaceId = {0xC18E2F7E, 0x933D, 0x4965, {0xB7, 0xD1, 0x1E, 0xEF, 0x22, 0x8D, 0x2A, 0xF3}};
constexpr GUID kModuleGuid = {0xE1284052, 0x8664, 0x4FE4, {0xA3, 0x53, 0x38, 0x78, 0xF7, 0x27, 0x04, 0xC3}};
constexpr uint8_t kSupportedMajorVersion = 1;

// Each property takes the start of this, up to what it addresses: a pin, its interface, a module or a
// parameter.
struct alignas(KSPROPERTY) Request {
  GUID set;
  uint32_t id;
  uint32_t flags;
  uint32_t pinId;
  uint32_t reserved;
  GUID interfaceId;
  uint32_t moduleType;
  GUID moduleGuid;
  uint32_t parameterId;
  uint8_t setDefault;
};
// The set, id, flags, pin and reserved word make 16 + 4 + 4 + 4 + 4 = 32 bytes. The interface adds
// 16, the module type and GUID 20, and the parameter id with its flag byte 5, which gives 48, 68
// and 73.
constexpr ULONG kOfPin = offsetof(Request, interfaceId);
constexpr ULONG kOfInterface = offsetof(Request, moduleType);
constexpr ULONG kOfModule = offsetof(Request, parameterId);
// Ends at the flag byte itself, since sizeof(Request) would also count the padding that the
// alignment adds behind it.
constexpr ULONG kOfParameter = offsetof(Request, setDefault) + sizeof(Request::setDefault);
static_assert(kOfPin == 32 && kOfInterface == 48 && kOfModule == 68 && kOfParameter == 73);

// The numbers go to the driver as they are, from 0 for kApiVersion to 6 for kModuleInstantiated,
// so the order must not change.
enum PropertyId : uint32_t {
  kApiVersion,
  kModuleList,
  kModuleStatus,
  kParameter,
  kRegisterEvent,
  kUnregisterEvent,
  kModuleInstantiated,
};
enum Access : uint32_t { kGet = 1, kSet = 2 };

struct ModuleListHeader {
  uint32_t size;
  uint32_t count;
};

struct ModuleListEntry {
  uint32_t type;
  GUID guid;
  ModuleText name;
  ModuleText version;
};
// 4 bytes of type and 16 of GUID leave 128, which is 64 for each text.
static_assert(sizeof(ModuleListEntry) == 148);

// Moves whole in both directions, whatever the size of the block.
struct ParameterValue {
  uint32_t length;
  std::byte data[kMaxParameterBytes];
};
static_assert(sizeof(ParameterValue) == 64004);

ParameterValue readBuffer;

// Takes a record off the front of the bytes; false when they are too few.
template <class Record>
bool Take(std::span<const std::byte>& bytes, Record& record) {
  // A cut-off record leaves both arguments untouched. The copy goes through memcpy because the
  // position in the list promises no alignment.
  if (bytes.size() < sizeof(record)) return false;
  std::memcpy(&record, bytes.data(), sizeof(record));
  bytes = bytes.subspan(sizeof(record));
  return true;
}

// Null for an endpoint with another id. Throws the result of a call that fails.
ComPtr<IConnector> OpenConnector(IMMDeviceCollection& endpoints, UINT index, std::wstring_view idPrefix) {
  ComPtr<IMMDevice> device;
  UniqueTaskMemory<wchar_t> id;
  ThrowIfFailed(endpoints.Item(index, &device));
  ThrowIfFailed(device->GetId(id.put()));
  // substr stops at the end of the id, so an id shorter than the prefix compares unequal and does
  // not throw.
  if (!id || !EqualsIgnoringCase(std::wstring_view(id.get()).substr(0, idPrefix.size()), idPrefix)) {
    return nullptr;
  }
  ComPtr<IMMEndpoint> endpoint;
  EDataFlow flow = eRender;
  ComPtr<IDeviceTopology> topology;
  ComPtr<IConnector> connector;
  ThrowIfFailed(device.As(&endpoint));
  ThrowIfFailed(endpoint->GetDataFlow(&flow));
  ThrowIfFailed(ActivateDevice(*device.Get(), topology));
  ThrowIfFailed(topology->GetConnector(0, &connector));
  return connector;
}

}  // namespace

struct QMXAPOIntelDriverInterface_SKL::Property {
  PropertyId id;
  Access access;
  ULONG requestBytes;
};

QMXAPOIntelDriverInterface_SKL::QMXAPOIntelDriverInterface_SKL(HRESULT& result, SharedEvent changeEvent,
                                                               std::wstring_view renderDeviceId)
    : changeEvent_(std::move(changeEvent)) {
  result = ComBoundary([&] { return LocateOffloadModule(renderDeviceId); });
}

HRESULT QMXAPOIntelDriverInterface_SKL::LocateOffloadModule(std::wstring_view renderDeviceId) {
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDeviceCollection> endpoints;
  UINT count = 0;
  ThrowIfFailed(CreateDeviceEnumerator(enumerator));
  ThrowIfFailed(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &endpoints));
  ThrowIfFailed(endpoints->GetCount(&count));

  WaveFilterSearch search(*enumerator.Get());
  for (UINT index = 0; index < count; ++index) {
    // An endpoint that does not match, or has no wave filter, is passed over, but a COM call that
    // fails inside OpenConnector throws and ends the whole search.
    const ComPtr<IConnector> connector = OpenConnector(*endpoints.Get(), index, renderDeviceId);
    const ComPtr<IKsControl> waveFilter = connector ? search.FindWaveFilter(connector) : nullptr;
    if (!waveFilter) continue;
    for (const uint32_t pinId : search.GetCandidatePins()) {
      // Must return at once: another probe would overwrite the pin id and module type that later
      // requests are addressed with.
      if (PinHoldsModule(*waveFilter.Get(), pinId)) return Adopt(waveFilter);
    }
  }
  return E_FAIL;
}

bool QMXAPOIntelDriverInterface_SKL::PinHoldsModule(IKsControl& waveFilter, uint32_t pinId) {
  // Set before the first request, because Send addresses whatever pin this member names. A
  // rejected pin leaves its traces in the members too.
  pinId_ = pinId;
  apiVersion_.reset();
  ApiVersion version = {};
  if (FAILED(Send(&waveFilter, {kApiVersion, kGet, kOfPin}, WritableBytesOf(version)))) return false;
  // Kept before the check of the major version, so that GetAPIVersion can also report a version
  // that was refused.
  apiVersion_ = version;
  if (version[0] != kSupportedMajorVersion) return false;

  const std::vector<std::byte> list = ReadModuleList(waveFilter);
  std::span<const std::byte> rest = list;
  ModuleListHeader header;
  if (!Take(rest, header)) return false;
  ModuleListEntry entry;
  // Ends at the stated count or at the end of the bytes, whichever comes first. With a count of 5
  // but only 304 bytes, 8 of header and 2 * 148 of entries, two entries are looked at.
  for (uint32_t index = 0; index < header.count && Take(rest, entry); ++index) {
    moduleInfo_ = {entry.name.ToString(), entry.version.ToString()};
    if (entry.guid == kModuleGuid) {
      moduleType_ = entry.type;
      return true;
    }
  }
  return false;
}

// Only the bytes that the driver returned; none after a failure, or when the size it gives cannot be had.
std::vector<std::byte> QMXAPOIntelDriverInterface_SKL::ReadModuleList(IKsControl& waveFilter) {
  constexpr Property kProperty = {kModuleList, kGet, kOfInterface};
  ULONG size = 0;
  // Without a buffer the call only asks for the size; the second call fetches the list.
  if (FAILED(Send(&waveFilter, kProperty, {}, &size))) return {};
  std::vector<std::byte> list;
  try {
    list.resize(size);
  } catch (const std::bad_alloc&) {
    return {};
  }
  ULONG returned = 0;
  if (FAILED(Send(&waveFilter, kProperty, list, &returned))) return {};
  // Cuts off what the driver did not fill, and never grows the list: with a size of 304, a
  // returned count of 156 leaves 156 bytes and one of 452 leaves 304.
  list.resize(std::min(size, returned));
  return list;
}

HRESULT QMXAPOIntelDriverInterface_SKL::Adopt(ComPtr<IKsControl> waveFilter) {
  // The channel is last used when this DLL is unloaded, and COM frees libraries in no particular order.
  PinModuleOf(*waveFilter.Get());
  // Bound before the registration, which is sent through this member. If the driver refuses the
  // event the result is E_FAIL, yet the filter stays bound and other requests still reach it.
  waveFilter_ = std::move(waveFilter);
  if (!changeEvent_) return S_OK;
  eventRegistered_ = SUCCEEDED(RegisterChangeEvent());
  return eventRegistered_ ? S_OK : E_FAIL;
}

HRESULT QMXAPOIntelDriverInterface_SKL::RegisterChangeEvent() {
  // The payload is the handle's value, so Send gets the bytes of a local copy.
  HANDLE event = changeEvent_.get();
  return Send(waveFilter_.Get(), {kRegisterEvent, kSet, kOfModule}, WritableBytesOf(event));
}

void QMXAPOIntelDriverInterface_SKL::UnregisterChangeEvent() {
  HANDLE event = changeEvent_.get();
  // Called from the destructor's body, while the members still exist: changeEvent_ keeps the
  // handle open and waveFilter_ can carry the request.
  if (eventRegistered_)
    Send(waveFilter_.Get(), {kUnregisterEvent, kSet, kOfParameter}, WritableBytesOf(event));
}

bool QMXAPOIntelDriverInterface_SKL::GetAPIVersion(uint8_t& major, uint8_t& minor) const {
  if (!apiVersion_) return false;
  major = (*apiVersion_)[0];
  minor = (*apiVersion_)[1];
  return true;
}

bool QMXAPOIntelDriverInterface_SKL::GetModuleInfo(ModuleInfo& info) const {
  if (moduleInfo_.name.empty()) return false;
  info = moduleInfo_;
  return true;
}

HRESULT QMXAPOIntelDriverInterface_SKL::GetModuleInstantiated(uint8_t& instantiated) {
  // A failed request therefore reads as not instantiated, whereas GetModuleStatus leaves its
  // output alone.
  instantiated = 0;
  return GetByte({kModuleInstantiated, kGet, kOfModule}, instantiated, 0);
}

HRESULT QMXAPOIntelDriverInterface_SKL::GetModuleStatus(uint8_t& enabled, uint8_t setDefault) {
  return GetByte({kModuleStatus, kGet, kOfParameter}, enabled, setDefault);
}

HRESULT QMXAPOIntelDriverInterface_SKL::SetModuleStatus(uint8_t enable, uint8_t setDefault) {
  return Send(waveFilter_.Get(), {kModuleStatus, kSet, kOfParameter}, WritableBytesOf(enable), nullptr, 0,
              setDefault);
}

HRESULT QMXAPOIntelDriverInterface_SKL::GetParameterBlock(uint32_t parameterId, std::span<std::byte> buffer,
                                                          uint8_t setDefault, size_t leastBytes,
                                                          size_t* received) {
  if (buffer.size() > kMaxParameterBytes) return E_FAIL;
  ULONG returned = 0;
  // The driver writes to the large shared buffer and not to the caller's, so that a reply can be
  // measured before any of it is handed over.
  const HRESULT result = Send(waveFilter_.Get(), {kParameter, kGet, kOfParameter},
                              WritableBytesOf(readBuffer), &returned, parameterId, setDefault);
  if (FAILED(result)) return result;
  // Beyond the bytes returned lies what an earlier read left.
  const size_t length = readBuffer.length;
  // The length is the driver's own claim and has to fit the bytes that arrived: a length of 16
  // needs 4 + 16 = 20 returned, and with 12 returned the reply is refused.
  if (length == 0 || length < leastBytes || length > buffer.size() ||
      sizeof(readBuffer.length) + length > returned) {
    return E_FAIL;
  }
  std::copy_n(readBuffer.data, length, buffer.begin());
  if (received) *received = length;
  return result;
}

HRESULT QMXAPOIntelDriverInterface_SKL::SetParameterBlock(uint32_t parameterId,
                                                          std::span<const std::byte> data,
                                                          uint8_t setDefault) {
  if (data.size() > kMaxParameterBytes) return E_FAIL;
  // The rest of the envelope is zeroed, as all of it is sent: a block of 16 bytes goes out as the
  // length 16, the data, and zeros.
  ParameterValue value = {static_cast<uint32_t>(data.size()), {}};
  std::ranges::copy(data, value.data);
  return Send(waveFilter_.Get(), {kParameter, kSet, kOfParameter}, WritableBytesOf(value), nullptr,
              parameterId, setDefault);
}

HRESULT QMXAPOIntelDriverInterface_SKL::GetByte(const Property& property, uint8_t& out, uint8_t setDefault) {
  // Received in a local, so that a call that fails after writing cannot change the caller's value.
  uint8_t byte = 0;
  const HRESULT result = Send(waveFilter_.Get(), property, WritableBytesOf(byte), nullptr, 0, setDefault);
  if (SUCCEEDED(result)) out = byte;
  return result;
}

HRESULT QMXAPOIntelDriverInterface_SKL::Send(IKsControl* waveFilter, const Property& property,
                                             std::span<std::byte> data, ULONG* returned, uint32_t parameterId,
                                             uint8_t setDefault) const {
  // The filter is a parameter because the search sends requests before waveFilter_ is bound.
  if (!waveFilter) return E_FAIL;
  // Filled in completely each time; requestBytes decides how much the driver sees. A request of
  // kOfModule bytes, for example, ends before the parameter id and setDefault.
  Request request = {kPropertySet, property.id, property.access, pinId_,      0,
                     kInterfaceId, moduleType_, kModuleGuid,     parameterId, setDefault};
  ULONG unused = 0;
  return waveFilter->KsProperty(reinterpret_cast<KSPROPERTY*>(&request), property.requestBytes, data.data(),
                                static_cast<ULONG>(data.size()), returned ? returned : &unused);
}
