// Times the DLL's busy paths, each against a floor, and fails when a ratio exceeds its bound. The floor of
// a registry path is the least registry work that it could do; those of the FFT and of the drain are built
// on KissFFT, a yardstick that the DLL beats. With --slower, each path does as much more as its bound is
// there to catch: a registry request more for each read, half a transform more for each, or a second
// second of sound to drain.

#include <kiss_fftr.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "KVL_Ostrel_Controller.h"
#include "dspmath/Fft.h"
#include "platform/ComBoundary.h"
#include "platform/ComPtr.h"
#include "platform/Module.h"
#include "platform/Registry.h"
#include "sim/AudioEngine.h"
#include "sim/ImportHook.h"
#include "sim/Machine.h"

// The system's own value query, which the DLL reads its records with.
extern "C" NTSTATUS NTAPI NtQueryValueKey(HANDLE key, UNICODE_STRING* name, int informationClass,
                                          void* information, ULONG length, ULONG* resultLength);

namespace {

using Work = std::function<void()>;
constexpr int kControls = 100;
// A sample of a path or of its floor lasts 60 to 450 us, short beside the scheduler's time slice of a few
// milliseconds, and each registry request in it is a moment where another program on the same CPU may run
// first. Most samples then see none, even where one does share the CPU, and the least of a thousand is the
// work itself.
constexpr int kRounds = 1000;

bool slower = false;
std::vector<std::string> missed;

// The performance counter ticks at 10 MHz or faster, where the standard clock here ticks each microsecond.
double Microseconds(const Work& work, int repeats) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < repeats; ++i) work();
  QueryPerformanceCounter(&end);
  return (end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart / repeats;
}

void Report(const char* name, const std::vector<double>& times, const std::vector<double>& floors,
            double bound) {
  // A busy moment of the machine only ever adds time, so the least time of a round is the steadiest
  // measure of the work itself.
  const double time = std::ranges::min(times), floor = std::ranges::min(floors), ratio = time / floor;
  std::printf("%-30s %9.1f us %9.1f us %7.3fx %6gx%s\n", name, time, floor, ratio, bound,
              ratio <= bound ? "" : "  missed");
  if (ratio > bound) missed.push_back(name);
}

// The two take turns, so that a slower phase of the machine slows both.
void Compare(const char* name, const Work& work, const Work& floor, int repeats, double bound) {
  std::vector<double> times, floors;
  for (int round = 0; round < kRounds; ++round) {
    floors.push_back(Microseconds(floor, repeats));
    times.push_back(Microseconds(work, repeats));
  }
  Report(name, times, floors, bound);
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

// Each of the DLL's reads, asked of the registry twice: one request more for every read.
NTSTATUS NTAPI QueryTwice(HANDLE key, UNICODE_STRING* name, int informationClass, void* information,
                          ULONG length, ULONG* resultLength) {
  NtQueryValueKey(key, name, informationClass, information, length, resultLength);
  return NtQueryValueKey(key, name, informationClass, information, length, resultLength);
}

void TimeControls(HMODULE dll, IKVLEndpointInfo& endpoint, const sim::Device& device) {
  ComPtr<IKVLOperatingMode> mode;
  ThrowIfFailed(endpoint.get_OpMode(&mode));
  const ComPtr<IKVLAPOControl> control = ListControls(*mode.Get());
  LONG value = 0;
  const Work put = [&] { ThrowIfFailed(control->put_Value(value ^= 1)); };

  // A put_Value reads the mode's record and writes it; a listing reads it once. The least registry work
  // of each is that done here: the record read in one request, through the query that the DLL uses, into a
  // buffer that fits it, and for a put a record written. The writes alternate between the same two
  // records, since the registry skips a write that changes nothing.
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
  const Work read = [&] {
    ULONG needed = 0;
    if (NtQueryValueKey(key.get(), &nativeName, kKeyValuePartialInformation, buffer.data(), buffer.size(),
                        &needed) != 0) {
      throw HResultError{E_FAIL};
    }
  };
  const Work readAndWrite = [&] {
    read();
    const sim::Bytes& record = records[value ^= 1];
    if (RegSetValueExW(key.get(), name.c_str(), 0, REG_BINARY, record.data(), record.size()) !=
        ERROR_SUCCESS) {
      throw HResultError{E_FAIL};
    }
  };

  std::optional<sim::ImportHook> twice;
  if (slower) twice.emplace(dll, "NtQueryValueKey", &QueryTwice);
  Compare("put_Value, 100 controls", put, readAndWrite, 20, 1.65);
  Compare(
      "listing 100 controls", [&] { ListControls(*mode.Get()); }, read, 20, 3.6);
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
  // With the slower variant, every second call transforms twice; a sample makes an even number of calls.
  bool twice = false;
  Compare(
      "1024-point FFT",
      [&] {
        ExecuteFft(*handle, noise, spectrum);
        if (slower && (twice = !twice)) ExecuteFft(*handle, noise, spectrum);
      },
      [&] { kiss_fftr(kiss.get(), noise.data(), bins.data()); }, 40, 0.5);
}

// With the slower variant, each drain takes two seconds of sound.
void TimeDrain(IKVLEndpointInfo2& endpoint, sim::AudioEngine& engine) {
  constexpr int kPackets = 100;  // of 10 ms
  constexpr size_t kSize = kDefaultFftKey.size;
  ComPtr<IAnalysisData> analysis;
  ThrowIfFailed(endpoint.get_AnalysisData(&analysis));
  ULONG frequency = 1000;
  FLOAT level = 0;
  const Work drain = [&] { ThrowIfFailed(analysis->GetSpectralData(0, 1, &frequency, &level)); };

  // The floor of a drain: each sample of the second read once, here for the peaks of the two channels,
  // and the newest block of one channel transformed by KissFFT.
  const std::unique_ptr<kiss_fftr_state, decltype(&std::free)> kiss(
      kiss_fftr_alloc(kSize, 0, nullptr, nullptr), std::free);
  std::array<float, kSize> block{};
  std::array<kiss_fft_cpx, kSize / 2 + 1> bins;
  std::array<float, 2> peaks{};
  const Work floor = [&] {
    peaks = {};
    for (auto packet = engine.packets.end() - kPackets; packet != engine.packets.end(); ++packet) {
      const std::vector<float>& samples = packet->samples;
      for (size_t at = 0; at < samples.size(); at += 2) {
        peaks[0] = std::max(peaks[0], std::abs(samples[at]));
        peaks[1] = std::max(peaks[1], std::abs(samples[at + 1]));
      }
    }
    const std::vector<float>& newest = engine.packets.back().samples;
    for (size_t at = 0; at < newest.size(); at += 2) block[at / 2] = newest[at];
    kiss_fftr(kiss.get(), block.data(), bins.data());
  };

  // The engine keeps each second that it played, 0.4 MB, so the drain has fewer rounds. A drain makes no
  // registry request and lasts about 100 us: few of them are interrupted.
  constexpr int kDrains = 101;
  std::vector<double> times, floors;
  for (int round = 0; round < kDrains; ++round) {
    engine.Play({{.frequency = 1000, .amplitude = 0.5}, {.frequency = 3000, .amplitude = 0.5}},
                slower ? 2 * kPackets : kPackets);
    floors.push_back(Microseconds(floor, 1));
    times.push_back(Microseconds(drain, 1));
    // Both have seen the tones: silence would read as an endless negative level.
    ThrowIfFailed(std::isfinite(level) && peaks[0] > 0.4 ? S_OK : E_FAIL);
  }
  // The DLL's per-packet loops run at one of two speeds, by where they lie in its code, and may change
  // within a run: ratios near 3.1 and near 3.9. The bound lies above the higher.
  Report("draining 1 s of 48 kHz stereo", times, floors, 4.4);
}

HRESULT Run() {
  const std::filesystem::path path = sim::ProgramFolder() / "KVL_Ostrel_Controller.dll";
  sim::Machine machine;
  sim::Device& device = machine.AddEndpoint(L"Speakers", machine.WriteFile(L"bench.xml", Configuration()));
  sim::AudioEngine engine(device, machine.faults);
  const UniqueLibrary dll(LoadLibraryW(path.c_str()));
  if (!dll) return E_FAIL;
  const ComPtr<IKVLEndpointInfo2> endpoint = OpenEndpoint(dll.get());

  std::printf("%-30s %12s %12s %9s %7s\n", "", "least", "floor", "ratio", "at most");
  TimeControls(dll.get(), *endpoint.Get(), device);
  TimeFft();
  TimeDrain(*endpoint.Get(), engine);
  const double megabytes = std::filesystem::file_size(path) / 1e6;
  std::printf("\nThe DLL has %.2f MB, of at most 2.5.\n", megabytes);
  if (megabytes > 2.5) missed.push_back("the size of the DLL");
  return S_OK;
}

}  // namespace

int main(int argc, char** argv) {
  slower = argc == 2 && std::strcmp(argv[1], "--slower") == 0;
  if (argc > 1 && !slower) {
    std::fprintf(stderr, "usage: controller_bench [--slower]\n");
    return 2;
  }
  const HRESULT result = ComBoundary(Run);
  if (FAILED(result)) std::fprintf(stderr, "A call failed with 0x%08lX\n", result);
  for (const std::string& row : missed) std::fprintf(stderr, "Missed its bound: %s\n", row.c_str());
  return FAILED(result) || !missed.empty();
}
