/*
 * Sends audio settings to an Intel DSP through one of two driver channels that the whole process
 * shares. Binding comes first and sets kind_, which then decides whether a call goes to the
 * Broadwell or the Skylake functions, or gives E_FAIL when it is None. A write builds a transfer
 * object on the channel, hands the controls to the functions of that generation and returns what
 * Conclude makes of the outcome. The named event tells listeners of a change, and controls_
 * carries values from one write to later property writes.
 */
#include "offload/intel/CQMXAPOIntelDSP.h"

#include "model/AudioDevices.h"
#include "model/Text.h"
#include "offload/PublicControls.h"
#include "offload/intel/PeqBands.h"
#include "offload/intel/ResultLog.h"
#include "offload/intel/broadwell/BroadwellFilters.h"
#include "offload/intel/broadwell/BroadwellProperties.h"
#include "offload/intel/broadwell/BroadwellWriters.h"
#include "offload/intel/skylake/ORVOParameterSet.h"
#include "offload/intel/skylake/SkylakeFilters.h"
#include "offload/intel/skylake/SkylakeProperties.h"
#include "offload/intel/skylake/SkylakeWriters.h"

namespace BRW = QMXAPOIntelDSP_BRW;
namespace SKL = QMXAPOIntelDSP_SKL;
using enum IntelDspKind;

namespace {

constexpr uint32_t kBroadwellInstanceId = 9;

// When the process ends, the library behind the wave filter may have shut down already.
struct SkylakeChannelDeleter {
  void operator()(QMXAPOIntelDriverInterface_SKL* channel) const {
    if (!Module::ProcessIsEnding()) delete channel;
  }
};

// They outlive the objects, and go in the reverse order when the DLL is unloaded.
std::unique_ptr<KVLAPOIntelDriverInterface_BRW> IntelDriverBRW;
std::unique_ptr<QMXAPOIntelDriverInterface_SKL, SkylakeChannelDeleter> IntelDriverSKL;

// Null on failure.
BSTR AnsiToBstr(std::string_view text) {
  const int size = static_cast<int>(text.size());
  // The first call only measures. The size is passed explicitly, so no terminator is counted, and
  // SysAllocStringLen adds its own. An empty text measures 0 and gives an empty BSTR, not a null
  // one.
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), size, nullptr, 0);
  const BSTR result = SysAllocStringLen(nullptr, length);
  if (result) MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), size, result, length);
  return result;
}

// A ComBoundary for writes, where every standard exception is E_ABORT.
template <class Write>
HRESULT WriteBoundary(Write&& write, BSTR* errorText = nullptr) noexcept {
  // The inner handler sees standard exceptions before ComBoundary can map them. Whatever does not
  // derive from std::exception passes on to ComBoundary. The error text is set only when a
  // standard exception arrives; on other paths the caller's pointer keeps its value.
  return ComBoundary([&] {
    try {
      return write();
    } catch (const std::exception& error) {
      if (errorText) *errorText = AnsiToBstr(error.what());
      return E_ABORT;
    }
  });
}

// The technology names that select equaliser channels.
std::optional<BRW::PeqChannels> FindPeqChannels(std::wstring_view techName) {
  // The match is exact, case included. No value means that the name selects no equaliser, not that
  // it is an error.
  if (techName == L"PEQLEFT") return BRW::PeqChannels::Left;
  if (techName == L"PEQRIGHT") return BRW::PeqChannels::Right;
  if (techName == L"PEQALL") return BRW::PeqChannels::Both;
  return std::nullopt;
}

}  // namespace

ComPtr<CQMXAPOIntelDSP> CQMXAPOIntelDSP::CreateForEndpoint(CKVLCOMEndpointInfo& endpoint) {
  const auto dsp = ComObject<CQMXAPOIntelDSP>::Create();
  const std::wstring& deviceId = endpoint.GetRecord().deviceId;
  // The channel is bound twice, which the driver can see and may rely on. Only the second result counts.
  dsp->BindSkylakeDriver(deviceId);
  dsp->endpoint_ = &endpoint;
  // This result decides whether the caller gets an object. On a throw the smart pointer releases
  // the new one.
  ThrowIfFailed(dsp->BindSkylakeDriver(deviceId));
  return dsp;
}

HRESULT CQMXAPOIntelDSP::FinalConstruct() {
  // The event is optional. When it cannot be opened, changeEvent_ stays empty and SignalChange
  // does nothing.
  if (const HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Global\\DSPQMXControlChangeEvent")) {
    changeEvent_.reset(event, HandleCloser());
  }

  HRESULT result = E_FAIL;
  // The constructor reports through result, and only S_OK selects Broadwell. The channel object
  // stays in place after any other result, and SetPEQ uses it without looking at kind_.
  IntelDriverBRW = std::make_unique<KVLAPOIntelDriverInterface_BRW>(result, kBroadwellInstanceId);
  if (result == S_OK) {
    kind_ = Broadwell;
    return S_OK;
  }

  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDevice> device;
  ThrowIfFailed(CreateDeviceEnumerator(enumerator));
  // The result is not looked at because a null device says enough: without a default endpoint
  // there is nothing to bind.
  enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, &device);
  if (!device) return S_FALSE;
  const std::wstring deviceId = GetDeviceId(*device.Get());
  if (deviceId.empty()) return S_OK;
  const HRESULT bound = BindSkylakeDriver(deviceId);
  // A failed bind becomes S_FALSE, still a success code, so construction goes through with kind_
  // at None. The caller can bind later with put_dspDeviceId.
  return SUCCEEDED(bound) ? bound : S_FALSE;
}

HRESULT CQMXAPOIntelDSP::BindSkylakeDriver(std::wstring_view deviceId) {
  HRESULT result = E_FAIL;
  // The new channel is constructed before reset deletes the old one, so for a moment both exist.
  // After a failed bind the new one stays, and kind_ at None keeps this object's later calls away
  // from it. If the constructor throws, the old channel and kind_ remain as they were.
  IntelDriverSKL.reset(new QMXAPOIntelDriverInterface_SKL(result, changeEvent_, deviceId));
  kind_ = SUCCEEDED(result) ? Skylake : None;
  // Success codes pass through unchanged, S_FALSE among them, while every failure becomes E_FAIL.
  return SUCCEEDED(result) ? result : E_FAIL;
}

STDMETHODIMP CQMXAPOIntelDSP::put_dspDeviceId(LPWSTR deviceId) {
  if (!deviceId) return E_POINTER;
  return ComBoundary([&] { return BindSkylakeDriver(deviceId); });
}

STDMETHODIMP CQMXAPOIntelDSP::get_ApoVersion(BSTR* version) {
  if (!version) return E_POINTER;
  *version = SysAllocString(L"3.4.35.0");
  return *version ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CQMXAPOIntelDSP::GetAPIVersion(BYTE* major, BYTE* minor) {
  if (!major || !minor) return E_POINTER;
  // With kind_ at None both alternatives are false, so neither driver pointer is touched and the
  // call gives E_FAIL.
  const bool known = kind_ == Broadwell ? IntelDriverBRW->GetAPIVersion(*major, *minor).Accepted()
                                        : kind_ == Skylake && IntelDriverSKL->GetAPIVersion(*major, *minor);
  return known ? S_OK : E_FAIL;
}

STDMETHODIMP CQMXAPOIntelDSP::GetModuleInfo(BSTR* name, BSTR* version) {
  if (!name || !version) return E_POINTER;
  return ComBoundary([&] {
    ModuleInfo info;
    HRESULT result = S_OK;
    // The && keeps the Broadwell channel out of this unless it is the bound one. For Skylake the
    // value is replaced below.
    bool known = kind_ == Broadwell && IntelDriverBRW->GetModuleInfo(info).Accepted();
    if (kind_ == Skylake) {
      known = IntelDriverSKL->GetModuleInfo(info);
      ReportLine("Intel audio codec module info:");
      ReportLine("    PP Module Name: ", info.name);
      ReportLine("    PP Module Version: ", info.version);
      uint8_t enabled = 0;
      // A failure here fails the whole call, even when the name and version were read.
      result = ReportModuleStatus(enabled);
    }
    if (!known || FAILED(result)) return E_FAIL;
    // nameCopy owns the first string while the second is made. If that throws, the first is freed
    // and neither of the caller's pointers has been set.
    UniqueBstr nameCopy = MakeBstr(ToWideString(info.name).c_str());
    *version = MakeBstr(ToWideString(info.version).c_str()).release();
    *name = nameCopy.release();
    return result;
  });
}

HRESULT CQMXAPOIntelDSP::ReportModuleStatus(uint8_t& enabled) {
  uint8_t instantiated = 0;
  HRESULT result = IntelDriverSKL->GetModuleInstantiated(instantiated);
  // The status is asked for only when the module is instantiated. Otherwise enabled keeps the
  // caller's value and the result of the first query stands, so a module that is merely not
  // instantiated is no failure.
  if (instantiated) result = IntelDriverSKL->GetModuleStatus(enabled, /*setDefault=*/0);
  ReportLine("    PP Module Status: ", instantiated ? EnabledText(enabled) : "Not instantiated");
  ReportLine();
  // The parameters are read only from a module that is instantiated, answered the status query and
  // is enabled. Their result then replaces the earlier one.
  return instantiated && SUCCEEDED(result) && enabled ? SKL::GetORVOParameters(*IntelDriverSKL) : result;
}

STDMETHODIMP CQMXAPOIntelDSP::ProcessConfigFile(BSTR path, BSTR* errorText, LONG setDefault) {
  if (!path) return E_POINTER;
  // The outer boundary covers loading and parsing. Only the write runs in the inner one, so only
  // its exceptions give E_ABORT and an error text.
  const HRESULT result = ComBoundary([&] {
    KVLAPOConfigurationFile file;
    KVLAPOOperatingMode mode;
    if (file.Load(path, kKVLAPO_EPCfg_DSP, APOLocation::EFX) != KVLAPOConfigurationFile::kLoaded ||
        !file.FindOperatingMode(file.GetDefaultKey(), mode)) {
      return E_FAIL;
    }
    controls_.Clear();
    // The private controls come first and therefore win over public ones of the same name.
    const KVLQTVValueMap values =
        MergeControlMaps(mode.GetPrivateControls().GetValues(), mode.GetPublicControls().GetValues());
    return WriteBoundary([&] { return SetControlParams(values, setDefault); }, errorText);
  });
  // Listeners hear only of an exact S_OK; another success code does not signal.
  if (result == S_OK) SignalChange();
  return result;
}

STDMETHODIMP CQMXAPOIntelDSP::WriteControls(IKVLOperatingMode* mode, BSTR techName, LONG setDefault) {
  if (!mode) return E_POINTER;
  const HRESULT result = WriteBoundary([&] {
    std::map<std::wstring, LONG> collected;
    const HRESULT enumerated = CollectPublicControls(*mode, collected);
    // With no controls to write, the enumerator's own result is returned, and neither controls_
    // nor the DSP is touched. If that result is S_OK, the event below is still signalled.
    if (FAILED(enumerated) || collected.empty()) return enumerated;
    KVLQTVValueList list;
    for (const auto& [name, number] : collected) list.Set({ToNarrowString(name), number});
    controls_.Clear();
    // A null technology name becomes an empty text, which selects no single filter and so writes
    // everything.
    return WriteTechnology(BstrText(techName), list.GetValues(), setDefault);
  });
  if (result == S_OK) SignalChange();
  return result;
}

HRESULT CQMXAPOIntelDSP::WriteTechnology(std::wstring_view techName, const KVLQTVValueMap& values,
                                         bool setDefault) {
  const bool highPassOnly = techName == L"HPF";
  const std::optional<BRW::PeqChannels> peqOnly = FindPeqChannels(techName);
  if (kind_ == None) return E_FAIL;
  if (kind_ == Skylake) {
    // The copy is made before the write, so controls_ holds these values even when the write
    // fails. The Broadwell path below makes no such copy.
    CopyModeControls(values);
    if (!highPassOnly && !peqOnly) return SetControlParams(values, setDefault);
    // The high-pass and both equalisers share their blocks, so they go together.
    SkylakeTransfers dsp(*IntelDriverSKL, setDefault);
    return dsp.Conclude(SKL::SetFilterControls(values, dsp));
  }

  BroadwellTransfers dsp(*IntelDriverBRW, setDefault);
  if (highPassOnly) {
    BRW::SetHpfCoefficients(values, dsp);
  } else if (peqOnly) {
    BRW::SetPeqCoefficients(values, dsp, *peqOnly);
  } else {
    // A name that is neither the high-pass nor an equaliser, unknown ones included, ends up here
    // and writes every group.
    BRW::SetHpfCoefficients(values, dsp);
    BRW::SetKanzoControls(values, dsp);
    BRW::SetHardLimiterControls(values, dsp);
    BRW::SetVXHDControls(values, dsp);
    BRW::SetGlobalControls(values, dsp);
    BRW::SetPeqCoefficients(values, dsp, BRW::PeqChannels::Both);
  }
  return dsp.Conclude();
}

HRESULT CQMXAPOIntelDSP::SetControlParams(const KVLQTVValueMap& values, bool setDefault) {
  if (kind_ == None) return E_FAIL;
  if (kind_ == Skylake) {
    SkylakeTransfers dsp(*IntelDriverSKL, setDefault);
    return dsp.Conclude(SKL::WriteAndVerifyMode(values, dsp));
  }
  BroadwellTransfers dsp(*IntelDriverBRW, setDefault);
  // This sequence is not the one in WriteTechnology, where the global controls follow the limiter
  // and the equalisers come last. Sharing one sequence would change the order of the calls on dsp.
  BRW::SetFilterControls(values, dsp);
  BRW::SetGlobalControls(values, dsp);
  BRW::SetKanzoControls(values, dsp);
  BRW::SetVXHDControls(values, dsp);
  BRW::SetHardLimiterControls(values, dsp);
  return dsp.Conclude();
}

STDMETHODIMP CQMXAPOIntelDSP::put_APOEnable(LONG enable, LONG setDefault) {
  if (kind_ == None) return E_FAIL;
  if (kind_ == Skylake) {
    SkylakeTransfers dsp(*IntelDriverSKL, setDefault);
    // Any success code counts as S_OK and any failure as E_FAIL before Conclude sees it.
    return ComBoundary(
        [&] { return dsp.Conclude(SUCCEEDED(SKL::SetProcessEnable(enable, dsp)) ? S_OK : E_FAIL); });
  }
  BroadwellTransfers dsp(*IntelDriverBRW, setDefault);
  // The field receives 0 or 1 whatever the caller passes: -1, the COM form of true, goes out as 1.
  dsp.Set(BrwParameter::ProcessEnable, BytesOf(uint32_t{enable != 0}));
  return dsp.Conclude();
}

STDMETHODIMP CQMXAPOIntelDSP::get_Property(BSTR name, LONG setDefault, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  if (kind_ == None) return E_FAIL;
  if (kind_ == Skylake) return SKL::GetProperty(*IntelDriverSKL, name, setDefault, *value);
  BroadwellTransfers dsp(*IntelDriverBRW, setDefault);
  return BRW::GetProperty(dsp, name, *value);
}

STDMETHODIMP CQMXAPOIntelDSP::put_Property(BSTR name, LONG setDefault, VARIANT value) {
  if (!name) return E_POINTER;
  // The signal comes before the write and does not depend on its result, unlike in
  // ProcessConfigFile and WriteControls.
  SignalChange();
  if (kind_ == None) return E_FAIL;
  if (kind_ == Skylake) {
    SkylakeTransfers dsp(*IntelDriverSKL, setDefault);
    // On Skylake a standard exception gives E_ABORT. The Broadwell path below leaves the mapping
    // to ComBoundary, so the same exception may reach the caller as another code.
    return WriteBoundary(
        [&] { return dsp.Conclude(SKL::PutProperty(dsp, controls_, name, PropertyValue(value))); });
  }
  return ComBoundary([&] {
    BroadwellTransfers dsp(*IntelDriverBRW, setDefault);
    BRW::PutProperty(dsp, controls_, name, PropertyValue(value));
    return dsp.Conclude();
  });
}

// Goes to the Broadwell channel, whichever one the object is bound to.
STDMETHODIMP CQMXAPOIntelDSP::SetPEQ(QMXChannel channel, SAFEARRAY* gainsInDb, SAFEARRAY* q,
                                     SAFEARRAY* frequencies, LONG setDefault) {
  // The count itself is accepted, and means the right channel.
  if (!IsBelow(channel, static_cast<QMXChannel>(kQMXAPO_ChannelCount + 1))) return E_INVALIDARG;
  return ComBoundary([&] {
    const std::optional<Coefficients> blob = DesignPeqBlob(PeqBandsFromArrays(gainsInDb, q, frequencies));
    // Bands that give no filter are refused before a transfer object exists, so the filter in the
    // DSP stays as it is.
    if (!blob) return E_INVALIDARG;
    BroadwellTransfers dsp(*IntelDriverBRW, setDefault);
    dsp.SetFilter(channel == kQMXAPO_Left ? BrwParameter::PeqLeft : BrwParameter::PeqRight, blob);
    return dsp.Conclude();
  });
}

KVLQTVValueMap CQMXAPOIntelDSP::MergeControlMaps(KVLQTVValueMap first, const KVLQTVValueMap& second) {
  // insert skips names that are already present, which is what lets the first map win.
  first.insert(second.begin(), second.end());
  return first;
}

void CQMXAPOIntelDSP::CopyModeControls(const KVLQTVValueMap& values) {
  controls_.Clear();
  for (const auto& [name, value] : values) controls_.Set(value);
}

void CQMXAPOIntelDSP::SignalChange() const {
  if (changeEvent_) SetEvent(changeEvent_.get());
}
