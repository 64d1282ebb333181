// A walk through the controller, as a control panel would take it. It needs only the generated
// header and the registered DLL; on a real machine, call CoInitialize in place of making DemoMachine.

#include <windows.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KVL_Ostrel_Controller.h"
#include "sim/DemoMachine.h"

using Microsoft::WRL::ComPtr;

namespace {

// Ends the program at a failure. False means S_FALSE: an enumeration has ended.
bool Check(HRESULT result, int line = __builtin_LINE()) {
  if (SUCCEEDED(result)) return result == S_OK;
  std::fprintf(stderr, "The call in line %d failed with 0x%08lX\n", line, result);
  std::exit(EXIT_FAILURE);
}

// The text that a getter hands out.
template <class Interface>
std::wstring Text(const ComPtr<Interface>& object, HRESULT (Interface::*get)(BSTR*)) {
  BSTR result = nullptr;
  Check((object.Get()->*get)(&result));
  std::wstring text = result;
  SysFreeString(result);
  return text;
}

ComPtr<IKVLEndpointEnumerator> Endpoints() {
  ComPtr<IKVLAPOSystem> system;
  Check(CoCreateInstance(CLSID_KVLAPOSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IKVLAPOSystem, &system));
  Check(system->InitializeSystem(nullptr));  // the processing library lies beside the DLL
  ComPtr<IKVLEndpointEnumerator> endpoints;
  Check(system->EnumerateKVLEndpoints(&endpoints));
  return endpoints;
}

ComPtr<IKVLEndpointInfo> FirstEndpoint() {
  ComPtr<IKVLEndpointInfo> endpoint;
  Check(Check(Endpoints()->Next(&endpoint)) ? S_OK : E_FAIL);
  return endpoint;
}

ComPtr<IKVLOperatingMode> FindMode(const ComPtr<IKVLEndpointInfo>& endpoint, const std::wstring& name) {
  ComPtr<IKVLAPOOpModeEnumerator> modes;
  Check(endpoint->GetOpModeEnumerator(&modes));
  ComPtr<IKVLOperatingMode> mode;
  while (Check(modes->Next(&mode)) && Text(mode, &IKVLOperatingMode::get_Name) != name) continue;
  Check(mode ? S_OK : E_FAIL);
  return mode;
}

ComPtr<IKVLAPOControl> FindControl(const ComPtr<IKVLOperatingMode>& mode, const wchar_t* name) {
  ComPtr<IKVLAPOControlEnumerator> controls;
  ComPtr<IKVLAPOControlEnumerator2> byName;
  ComPtr<IKVLAPOControl> control;
  Check(mode->get_KVLAPOControlEnumerator(kKVLAPO_Cont_Public, &controls));
  Check(controls.As(&byName));
  const BSTR key = SysAllocString(name);
  Check(byName->GetControlFromName(key, &control));
  SysFreeString(key);
  return control;
}

void ListControls(const ComPtr<IKVLOperatingMode>& mode) {
  ComPtr<IKVLAPOControlEnumerator> controls;
  Check(mode->get_KVLAPOControlEnumerator(kKVLAPO_Cont_Public, &controls));
  for (ComPtr<IKVLAPOControl> control; Check(controls->Next(&control));) {
    LONG value, minimum, maximum;
    Check(control->get_Value(&value));
    Check(control->get_MinValue(&minimum));
    Check(control->get_MaxValue(&maximum));
    std::printf("    %-22ls %4ld  (%ld to %ld)\n", Text(control, &IKVLAPOControl::get_DisplayValue).c_str(),
                value, minimum, maximum);
  }
}

void ListEverything() {
  const ComPtr<IKVLEndpointEnumerator> endpoints = Endpoints();
  for (ComPtr<IKVLEndpointInfo> endpoint; Check(endpoints->Next(&endpoint));) {
    std::printf("%ls\n", Text(endpoint, &IKVLEndpointInfo::get_FriendlyName).c_str());
    ComPtr<IKVLAPOOpModeEnumerator> modes;
    Check(endpoint->GetOpModeEnumerator(&modes));
    for (ComPtr<IKVLOperatingMode> mode; Check(modes->Next(&mode));) {
      std::printf("  %ls\n", Text(mode, &IKVLOperatingMode::get_Name).c_str());
      ListControls(mode);
    }
  }
}

void ShowLevels() {
  ComPtr<IKVLEndpointInfo2> endpoint;
  ComPtr<IAnalysisData> analysis;
  Check(FirstEndpoint().As(&endpoint));
  Check(endpoint->get_AnalysisData(&analysis));

  // The spectrum comes first: asking for it is what takes in the audio played since the last time.
  constexpr USHORT kPoints = 5;
  ULONG frequencies[kPoints] = {250, 500, 1000, 2000, 4000};
  FLOAT levels[kPoints], peaks[8];
  Check(analysis->GetSpectralData(0, kPoints, frequencies, levels));
  Check(analysis->GetPeaks(peaks));
  std::printf("\nPeaks: left %.1f dB, right %.1f dB. Spectrum of the left channel:\n", peaks[0], peaks[1]);
  for (int i = 0; i < kPoints; ++i) std::printf("  %4lu Hz  %5.1f dB\n", frequencies[i], levels[i]);
}

void ChangeSettings() {
  const std::wstring movie = L"ApoOpMode:VEXA3-Movie/VEXA3-Internal Speakers";
  const ComPtr<IKVLEndpointInfo> endpoint = FirstEndpoint();
  const ComPtr<IKVLOperatingMode> mode = FindMode(endpoint, movie);
  Check(FindControl(mode, L"ORVO-KDHD Level")->put_Value(85));
  Check(endpoint->put_OpMode(mode.Get()));

  // Both changes are in the registry, so objects made from scratch see them.
  ComPtr<IKVLOperatingMode> current;
  LONG level = 0;
  Check(FirstEndpoint()->get_OpMode(&current));
  Check(FindControl(current, L"ORVO-KDHD Level")->get_Value(&level));
  const std::wstring name = Text(current, &IKVLOperatingMode::get_Name);
  std::printf("\nNow in %ls, with ORVO-KDHD Level at %ld\n", name.c_str(), level);
  Check(name == movie && level == 85 ? S_OK : E_FAIL);
}

void PushToIntelDsp() {
  const std::wstring name = L"ApoOpMode:VEXA3-Music/VEXA3-Internal Speakers";
  ComPtr<IKVLEndpointInfo5> endpoint;
  Check(FirstEndpoint().As(&endpoint));
  Check(endpoint->SetConfig(kKVLAPO_EPCfg_DSP));  // from here on, the endpoint lists its DSP modes
  ComPtr<IQMXAPOIntelDSP> dsp;
  Check(endpoint->GetIntelInterface(&dsp));  // E_FAIL on a machine without a Skylake DSP
  std::printf("\n");                         // the DLL prints a line for each block
  Check(dsp->WriteControls(FindMode(endpoint, name).Get(), nullptr, FALSE));
  std::printf("The Intel DSP has taken %ls\n", name.c_str());
}

void PushToQualcommDsp() {
  const std::wstring name = L"ApoOpMode:VEXA3-Tovimar Music/VEXA3-Internal Speakers";
  const ComPtr<IKVLEndpointInfo> endpoint = FirstEndpoint();
  Check(endpoint->SetConfig(kKVLAPO_EPCfg_DSP));
  ComPtr<IKVLAPOQCDSP> dsp;
  Check(endpoint->GetQCDSPInterface(&dsp));  // E_NOTIMPL on a machine without this DSP
  Check(dsp->WriteControls(FindMode(endpoint, name).Get()));
  std::printf("\nThe Qualcomm DSP has taken %ls\n", name.c_str());
}

}  // namespace

int main() {
  const sim::DemoMachine machine;
  ListEverything();
  ShowLevels();
  ChangeSettings();
  PushToIntelDsp();
  PushToQualcommDsp();
}
