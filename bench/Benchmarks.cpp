// Times the DLL's hot paths, each against a reference in the same run.

#include <kiss_fftr.h>
#include <winternl.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "KVL_Ostrel_Controller.h"
#include "dspmath/Fft.h"
#include "platform/ComBoundary.h"
#include "platform/ComPtr.h"
#include "platform/Module.h"
#include "platform/Registry.h"
#include "sim/AudioEngine.h"
#include "sim/Machine.h"

// The system's own value query, which the DLL reads its records with.
extern "C" NTSTATUS NTAPI NtQueryValueKey(HANDLE key, UNICODE_STRING* name, int informationClass,
                                          void* information, ULONG length, ULONG* resultLength);

namespace {

using Work = std::function<void()>;
constexpr int kControls = 100;
constexpr int kRounds = 41;

double Microseconds(const Work& work, int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
         repeats;
}

double Median(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() / 2];
}

void Report(const char* name, double time, double reference, double limit) {
  std::printf("%-30s %9.1f us %12.1f us %9.4fx %7gx%s\n", name, time, reference, time / reference, limit,
              time / reference <= limit ? "" : "  missed");
}

// The two take turns, so that a busy moment of the machine slows both.
void Compare(const char* name, const Work& work, const Work& reference, int repeats, double limit) {
  std::vector<double> times, references;
  for (int round = 0; round < kRounds; ++round) {
    times.push_back(Microseconds(work, repeats));
    references.push_back(Microseconds(reference, repeats));
  }
  Report(name, Median(times), Median(references), limit);
}

// Twenty equaliser bands: numbers and enumerations, all known to the processing library.
std::string Configuration() {
  const std::pair<std::string, std::string> fields[] = {{"Enable", "Enabled"},
                                                        {"Type", "ORVO-Low Shelf"},
                                                        {"Frequency", "1000"},
                                                        {"Q Factor", "71"},
                                                        {"Gain", "-35"}};
  std::string xml =
      "<kvl_configuration><properties><control name='Product "
      "Name'>Bench</control></properties><operating_mode>"
      "<control name='VEXA3-Operating Mode'>Music</control><control name='VEXA3-Speaker "
      "Type'>Speakers</control>";
  for (size_t band = 0; band < kControls / std::size(fields); ++band) {
    for (const auto& [field, value] : fields) {
      xml += "<control public='true' name='ORVO-PEQ " + std::string(band % 2 ? "Right" : "Left") + " Band " +
             std::to_string(band / 2) + " " + field + "'>" + value + "</control>";
    }
  }
  return xml + "</operating_mode></kvl_configuration>";
}

ComPtr<IKVLEndpointInfo2> OpenEndpoint(HMODULE dll) {
  ComPtr<IClassFactory> factory;
  ComPtr<IKVLAPOSystem> system;
  ComPtr<IKVLEndpointEnumerator> endpoints;
  ComPtr<IKVLEndpointInfo> first;
  ComPtr<IKVLEndpointInfo2> endpoint;
  ThrowIfFailed(FindExport<LPFNGETCLASSOBJECT>(dll, "DllGetClassObject")(CLSID_KVLAPOSystem,
                                                                         IID_IClassFactory, &factory));
  ThrowIfFailed(factory->CreateInstance(nullptr, IID_IKVLAPOSystem, &system));
  ThrowIfFailed(system->InitializeSystem(nullptr));
  ThrowIfFailed(system->EnumerateKVLEndpoints(&endpoints));
  ThrowIfFailed(endpoints->Next(&first) == S_OK ? first.As(&endpoint) : E_FAIL);
  return endpoint;
}

// Reads each control's name and value, and returns the last control.
ComPtr<IKVLAPOControl> ListControls(IKVLOperatingMode& mode) {
  ComPtr<IKVLAPOControlEnumerator> controls;
  ComPtr<IKVLAPOControl> control;
  ThrowIfFailed(mode.get_KVLAPOControlEnumerator(kKVLAPO_Cont_Public, &controls));
  for (int i = 0; i < kControls; ++i) {
    UniqueBstr name;
    LONG value;
    ThrowIfFailed(controls->Next(&control) == S_OK ? control->get_DisplayValue(name.put()) : E_FAIL);
    ThrowIfFailed(control->get_Value(&value));
  }
  return control;
}

void TimeControls(IKVLEndpointInfo& endpoint, const sim::Device& device) {
  ComPtr<IKVLOperatingMode> mode;
  ThrowIfFailed(endpoint.get_OpMode(&mode));
  const ComPtr<IKVLAPOControl> control = ListControls(*mode.Get());
  LONG value = 0;
  const Work put = [&] { ThrowIfFailed(control->put_Value(value ^= 1)); };

  // The reference is the least registry work of a put_Value: the record read in one request, through the
  // query that the DLL uses, into a buffer that fits it, and a record written. It alternates between the
  // same two records: the registry skips a write that changes nothing.
  const std::wstring name = L"ApoOpMode:Music/Speakers";
  sim::Bytes records[2];
  for (int i = 0; i < 2; ++i) {
    put();
    records[value] = device.Settings().Get(name).value();
  }
  const UniqueKey key = OpenMachineKey(device.Settings().path, KEY_QUERY_VALUE | KEY_SET_VALUE);
  // The partial information: title index, type and length, then the data.
  constexpr int kKeyValuePartialInformation = 2;
  constexpr size_t kPartialHeader = 3 * sizeof(ULONG);
  const auto nameBytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  UNICODE_STRING nativeName{nameBytes, nameBytes, const_cast<wchar_t*>(name.c_str())};
  sim::Bytes buffer(kPartialHeader + std::max(records[0].size(), records[1].size()));
  const Work readAndWrite = [&] {
    ULONG needed = 0;
    const sim::Bytes& record = records[value ^= 1];
    if (NtQueryValueKey(key.get(), &nativeName, kKeyValuePartialInformation, buffer.data(), buffer.size(),
                        &needed) != 0 ||
        RegSetValueExW(key.get(), name.c_str(), 0, REG_BINARY, record.data(), record.size()) !=
            ERROR_SUCCESS) {
      throw HResultError{E_FAIL};
    }
  };
  Compare("put_Value, 100 controls", put, readAndWrite, 100, 2);
  Compare(
      "listing 100 controls", [&] { ListControls(*mode.Get()); }, readAndWrite, 100, 2);
}

void TimeFft() {
  constexpr size_t kSize = kDefaultFftKey.size;
  std::array<float, kSize> noise, spectrum;
  std::ranges::generate(noise, [random = std::mt19937()]() mutable { return random() / 0x1p31f - 1; });
  std::array<std::byte, kFftHandleBytes> memory;
  FftHandle* handle = nullptr;
  ThrowIfFailed(GetFftHandle(handle, memory, nullptr, nullptr, kDefaultFftKey) == 0 ? S_OK : E_FAIL);

  const std::unique_ptr<kiss_fftr_state, decltype(&std::free)> kiss(
      kiss_fftr_alloc(kSize, 0, nullptr, nullptr), std::free);
  std::array<kiss_fft_cpx, kSize / 2 + 1> bins;
  Compare(
      "1024-point FFT", [&] { ExecuteFft(*handle, noise, spectrum); },
      [&] { kiss_fftr(kiss.get(), noise.data(), bins.data()); }, 2000, 0.8);
}

void TimeDrain(IKVLEndpointInfo2& endpoint, sim::AudioEngine& engine) {
  ComPtr<IAnalysisData> analysis;
  ThrowIfFailed(endpoint.get_AnalysisData(&analysis));
  ULONG frequency = 1000;
  FLOAT level = 0;
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    engine.Play({{.frequency = 1000, .amplitude = 0.5}, {.frequency = 3000, .amplitude = 0.5}}, 100);
    times.push_back(
        Microseconds([&] { ThrowIfFailed(analysis->GetSpectralData(0, 1, &frequency, &level)); }, 1));
    ThrowIfFailed(std::isfinite(level) ? S_OK : E_FAIL);
  }
  Report("draining 1 s of 48 kHz stereo", Median(times), 1e6, 0.005);
}

HRESULT Run() {
  const std::filesystem::path path = sim::ProgramFolder() / "KVL_Ostrel_Controller.dll";
  sim::Machine machine;
  sim::Device& device = machine.AddEndpoint(L"Speakers", machine.WriteFile(L"bench.xml", Configuration()));
  sim::AudioEngine engine(device, machine.faults);
  const UniqueLibrary dll(LoadLibraryW(path.c_str()));
  if (!dll) return E_FAIL;
  const ComPtr<IKVLEndpointInfo2> endpoint = OpenEndpoint(dll.get());

  std::printf("%-30s %12s %15s %10s %8s\n", "", "median", "reference", "ratio", "at most");
  TimeControls(*endpoint.Get(), device);
  TimeFft();
  TimeDrain(*endpoint.Get(), engine);
  std::printf("\nThe DLL has %.2f MB, of at most 2.5.\n", std::filesystem::file_size(path) / 1e6);
  return S_OK;
}

}  // namespace

int main() {
  const HRESULT result = ComBoundary(Run);
  if (FAILED(result)) std::fprintf(stderr, "A call failed with 0x%08lX\n", result);
  return FAILED(result);
}
