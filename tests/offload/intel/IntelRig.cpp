/*
 * Runs client calls against simulated Intel DSP drivers and boils down what each call did to a few
 * strings and flags. Write, Process, ProcessXml, Put and Read all go through Run, which empties
 * the drivers' logs, captures the output, polls the change event and then spells the logs out as
 * words. Stored and Store reach the drivers' memory directly and leave no traffic. The change
 * event is a static that the hooked OpenEventW hands out, so a process can hold only one rig at a
 * time that relies on it.
 */
#include "tests/offload/intel/IntelRig.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kSkylakeBase = 0x10014400;

std::string FullName(const std::string& name) { return name[0] == '=' ? name.substr(1) : "ORVO-" + name; }

// Widens char by char, which is right for ASCII text only.
std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

Controls WithFullNames(const Controls& controls) {
  Controls result;
  for (const auto& [name, text] : controls) result[FullName(name)] = text;
  return result;
}

HANDLE WINAPI OpenStandIn(DWORD access, BOOL inherit, LPCWSTR name) {
  HANDLE copy = nullptr;
  if (IntelRig::changeEvent && access == 0x1F0003 && !inherit &&
      name == std::wstring(L"Global\\DSPQMXControlChangeEvent")) {
    const HANDLE process = GetCurrentProcess();
    // The caller gets a handle of its own, so closing it leaves the rig's event open. A request
    // with other rights, inheritance or another name gets null.
    DuplicateHandle(process, IntelRig::changeEvent.get(), process, &copy, access, FALSE, 0);
  }
  return copy;
}

std::string Describe(const sim::BroadwellDriver::Call& call) {
  const char* names[] = {"version", "info", "", "enable", "W", "R"};
  // The table starts at command 10. Command 14 on parameter 3 reads "W3".
  return names[call.command - 10] + (call.command >= 14 ? std::to_string(call.parameter) : "");
}

std::string Describe(const sim::SkylakeDriver::Call& call) {
  const char* names[] = {"version", "modules", "", "", "register", "unregister", "instantiated"};
  // A property with an empty name is a transfer to or from a block, and is spelled below as a
  // direction and a block: parameter 0x1001440A becomes "WA" or "RA".
  if (*names[call.property]) return names[call.property];
  char block[16] = "S";
  if (call.property == sim::SkylakeDriver::kParameter)
    std::sprintf(block, "%X", call.parameter - kSkylakeBase);
  return (call.set ? "W" : "R") + std::string(block);
}

// The DLL and this program share the C runtime's standard output.
std::string CaptureOutput(const std::filesystem::path& file, const std::function<void()>& work) {
  // Text still in the buffer would otherwise end up in the capture file. The flush after the work
  // is needed for the opposite reason: it must happen before descriptor 1 points back to the
  // original.
  std::fflush(stdout);
  const int original = _dup(1);
  const int capture = _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
  _dup2(capture, 1);
  work();
  std::fflush(stdout);
  _dup2(original, 1);
  _close(capture);
  _close(original);
  return (std::ostringstream() << std::ifstream(file).rdbuf()).str();
}

}  // namespace

Variant::Variant(const char* text) : VARIANT{} {
  vt = VT_BSTR;
  bstrVal = text ? SysAllocString(Wide(text).c_str()) : nullptr;
}

IntelRig::IntelRig(Dsp kind)
    : eventHook(dll.module(), "OpenEventW", OpenStandIn),
      device(AddEndpoint(ConfigXml(ModeXml("Music", {})))) {
  // An auto-reset event that starts unset, so the wait in Run also clears it for the next call.
  changeEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (kind == kBroadwell) bus.Plug(broadwell);
  if (kind == kSkylake) skylake = sim::AddSkylakeDsp(machine, device);
  Run([&] { return dsp = Create(), S_OK; });
}

HRESULT IntelRig::Run(const std::function<HRESULT()>& call) {
  broadwell.traffic.clear();
  if (skylake) skylake->traffic.clear();
  HRESULT result = S_OK;
  printed = CaptureOutput(machine.folder / "output.txt", [&] { result = call(); });
  // A timeout of zero only polls: the signal has to be there by the time the call returns.
  signalled = WaitForSingleObject(changeEvent.get(), 0) == WAIT_OBJECT_0;
  traffic.clear();
  const auto add = [&](const auto& calls) {
    for (const auto& one : calls)
      traffic += (traffic.empty() ? "" : " ") + Describe(one) + (one.setDefault ? "*" : "");
  };
  add(broadwell.traffic);
  if (skylake) add(skylake->traffic);
  return result;
}

ComPtr<IKVLOperatingMode> IntelRig::MakeMode(const Controls& controls, const wchar_t* libraryFolder) {
  return CurrentMode(Open(AddEndpoint(ConfigXml(ModeXml("Music", WithFullNames(controls)))), libraryFolder));
}

HRESULT IntelRig::Write(const Controls& controls, const std::optional<std::wstring>& techName,
                        LONG setDefault) {
  // Made before Run, so opening the endpoint adds nothing to the recorded output.
  const ComPtr<IKVLOperatingMode> mode = MakeMode(controls);
  const std::optional<Bstr> name = techName ? std::optional<Bstr>(*techName) : std::nullopt;
  return Run([&] { return dsp->WriteControls(mode.Get(), name ? name->get() : nullptr, setDefault); });
}

HRESULT IntelRig::Process(const Controls& controls, LONG setDefault) {
  return ProcessXml(ConfigXml(ModeXml("Music", {}, WithFullNames(controls), "selector='dsp'")), setDefault);
}

HRESULT IntelRig::ProcessXml(const std::string& xml, LONG setDefault) {
  // The DLL reads each path only once.
  static int files = 0;
  const Bstr path(machine.WriteFile(L"dsp" + std::to_wstring(++files) + L".xml", xml));
  UniqueBstr error;
  const HRESULT result = Run([&] { return dsp->ProcessConfigFile(path, error.put(), setDefault); });
  errorText = error ? error.get() : L"";
  return result;
}

HRESULT IntelRig::Put(const std::string& name, const Variant& value, LONG setDefault) {
  return Run([&] { return dsp->put_Property(Bstr(Wide(FullName(name))), setDefault, value); });
}

std::pair<HRESULT, std::optional<LONG>> IntelRig::Read(const std::string& name, LONG setDefault) {
  VARIANT value = {};
  const HRESULT result =
      Run([&] { return dsp->get_Property(Bstr(Wide(FullName(name))), setDefault, &value); });
  // An untouched VARIANT means that the call wrote no value, which differs from a value of 0.
  if (value.vt == VT_EMPTY) return {result, std::nullopt};
  CHECK(value.vt == VT_I4);
  return {result, value.lVal};
}

Blocks IntelRig::Stored() const {
  if (!skylake) return broadwell.parameters;
  Blocks blocks;
  for (const auto& [id, bytes] : skylake->blocks) blocks[id - kSkylakeBase] = bytes;
  return blocks;
}

// Replaces all that the driver held, so an empty map leaves it without any block.
void IntelRig::Store(const Blocks& blocks) {
  auto& stored = skylake ? skylake->blocks : broadwell.parameters;
  stored.clear();
  for (const auto& [id, bytes] : blocks) stored[skylake ? id + kSkylakeBase : id] = bytes;
}

void IntelRig::Refuse(const std::string& transfers) {
  skylake->result = [=](const sim::SkylakeDriver::Call& call) {
    // The spaces on both sides make whole words match: refusing "W1" leaves "W11" alone. An empty
    // text refuses nothing. Stars are added later by Run, so "RD" also stands for a transfer shown
    // as "RD*".
    return (" " + transfers + " ").find(" " + Describe(call) + " ") != transfers.npos ? kDriverError : S_OK;
  };
}

std::string Starred(const std::string& traffic) {
  std::string result;
  for (const char character : traffic) result += character == ' ' ? "* " : std::string(1, character);
  return result + "*";
}
