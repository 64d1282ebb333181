/*
 * Drives the system object and its endpoint enumerator over simulated audio endpoints, from
 * initialisation to listing and lookup by device id. Cases about initialisation create a system
 * themselves and call InitializeSystem before they list anything; the others take a ready
 * enumerator from the fixture's Endpoints(). HasCatalogue tells whether a system got its control
 * details from the technology library, which may be absent without any call failing. The later
 * cases pin down what is fixed when a listing is made and what is kept between listings.
 */
#include "tests/com/Walk.h"

using namespace std::string_literals;

namespace {

const std::string kConfiguration = ConfigXml(ModeXml("Music", {{"ORVO-KDHD Level", "40"}}));

// The control must exist with its configured value of 40 whether or not the library was loaded, so
// that is checked here for both outcomes. Only the scale tells them apart: KVL_QTV_SCALE_COUNT,
// the end marker of the enumeration, stands for a control without library details.
bool HasCatalogue(const ComPtr<IKVLAPOSystem>& system) {
  const auto endpoint =
      Get(Get(system, &IKVLAPOSystem::EnumerateKVLEndpoints), &IKVLEndpointEnumerator::Next);
  const auto control = FindControl(ModesOf(endpoint).at(0), L"ORVO-KDHD Level");
  CHECK(ValueOf(control) == 40);
  return Get(control, &IKVLAPOControl::get_Scale) != KVL_QTV_SCALE_COUNT;
}

}  // namespace

TEST_CASE_FIXTURE(Client, "a system is initialised once, before it lists endpoints") {
  AddEndpoint(kConfiguration);
  const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  ComPtr<IKVLEndpointEnumerator> endpoints;
  // The null pointer is reported even though the system is not initialised yet, so the argument
  // check comes ahead of the state check.
  CHECK(system->EnumerateKVLEndpoints(nullptr) == E_POINTER);
  CHECK(system->EnumerateKVLEndpoints(&endpoints) == HRESULT(0x801F0007));
  CHECK(system->InitializeSystem(nullptr) == S_OK);
  // A second call returns the positive Win32 code ERROR_ALREADY_INITIALIZED, which SUCCEEDED
  // accepts as success. Its folder has no effect: the catalogue from the first call is still there
  // on the next line.
  CHECK(system->InitializeSystem(Bstr(L"C:\\nowhere")) == 1247);
  CHECK(HasCatalogue(system));
}

TEST_CASE_FIXTURE(Client, "a library that is missing or unusable is no error") {
  AddEndpoint(kConfiguration);
  machine.WriteFile(L"kvtech64.dll", "not a library");
  const std::wstring programs = sim::ProgramFolder().wstring();
  // The flag says whether the catalogue is expected. The 258 characters of the shorter long path
  // fit into MAX_PATH (260) until a file name is added; the 70,003 of the other exceed any Windows
  // path.
  const std::pair<std::wstring, bool> cases[] = {
      {programs, true},
      {programs + L"\\", true},
      {programs + L"\\nowhere", false},
      {L"", true},
      {programs + L"\\without_enum", false},
      {programs + L"\\without_destroy", false},
      {machine.folder.wstring(), false},
      {L"C:\\" + std::wstring(255, L'x'), false},
      {L"C:\\" + std::wstring(70000, L'x'), false},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    // Each row needs a new system, because one that is already initialised ignores the folder of a
    // later call.
    const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
    CHECK(system->InitializeSystem(Bstr(row.first)) == S_OK);
    CHECK(HasCatalogue(system) == row.second);
  }
}

TEST_CASE_FIXTURE(Client, "every process object that the library makes is handed back to it") {
  // Held, so that its tally stays while the system loads and unloads it.
  const UniqueLibrary library(LoadLibraryW((sim::ProgramFolder() / "kvtech64.dll").c_str()));
  const auto tally = FindExport<void (*)(long*, long*)>(library.get(), "SimProcessTally");
  REQUIRE(bool(tally));
  long madeBefore = 0, destroyedBefore = 0, made = 0, destroyed = 0;
  // The counters belong to the loaded library and need not start at zero, so only differences from
  // this reading are compared.
  tally(&madeBefore, &destroyedBefore);
  AddEndpoint(kConfiguration);
  const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  REQUIRE(system->InitializeSystem(nullptr) == S_OK);
  tally(&made, &destroyed);
  // One of them the library refused after it had made it.
  CHECK(made - madeBefore == 5);
  // Checked while the system is still alive, so the objects must go back during InitializeSystem
  // and not when the system is released. The catalogue must then work without them, as the next
  // check shows.
  CHECK(destroyed - destroyedBefore == 5);
  CHECK(HasCatalogue(system));
}

TEST_CASE_FIXTURE(Client, "an enumerator is a snapshot of the endpoints whose configuration loads") {
  const auto names = [](const auto& endpoints) {
    return Join(endpoints, &IKVLEndpointInfo::get_FriendlyName);
  };
  CHECK(names(Endpoints()) == L""s);

  sim::Device& first = AddEndpoint(kConfiguration);
  AddEndpoint("<broken");
  AddEndpoint(ConfigXml("<operating_mode/>"));
  machine.AddEndpoint(L"Without a file", L"C:\\missing.xml");
  AddEndpoint(ConfigXml(""));
  const auto endpoints = Endpoints();
  first.state = DEVICE_STATE_UNPLUGGED;
  // Numbers 1 to 3 drop out for a broken file, a mode without a name and a missing file. Number 4
  // has no modes at all and is still listed.
  CHECK(names(Endpoints()) == L"Simulated Audio Speakers 4;"s);

  // The older enumerator still lists the endpoint unplugged since. The second round passes only if
  // Reset moved the cursor back to the start.
  for (int round = 0; round < 2; ++round) {
    CHECK(names(endpoints) == L"Simulated Audio Speakers 0;Simulated Audio Speakers 4;"s);
    // A pointer that is not null but never followed: it shows that Next clears its output at the
    // end of the list.
    auto* stale = reinterpret_cast<IKVLEndpointInfo*>(this);
    CHECK(endpoints->Next(&stale) == S_FALSE);
    CHECK(stale == nullptr);
    CHECK(endpoints->Reset() == S_OK);
  }
  CHECK(endpoints->Next(nullptr) == E_POINTER);
}

TEST_CASE_FIXTURE(Client, "an endpoint is found by its device id in any case, wherever the cursor is") {
  AddEndpoint(kConfiguration);
  std::wstring id = AddEndpoint(kConfiguration).id;
  const Bstr unlisted(AddEndpoint("<broken").id);
  // Capture endpoints are neither listed nor found, whatever their configuration.
  const Bstr microphone(
      machine.AddEndpoint(L"Microphone", machine.WriteFile(L"mic.xml", kConfiguration), eCapture).id);
  const auto endpoints = Endpoints();

  ComPtr<IKVLEndpointInfo> endpoint;
  for (wchar_t& character : id) character = towupper(character);
  REQUIRE(endpoints->GetEndpointFromDevice(Bstr(id), &endpoint) == S_OK);
  CHECK(Get(endpoint, &IKVLEndpointInfo::get_FriendlyName) == L"Simulated Audio Speakers 1"s);
  // Both endpoints are still ahead of the cursor, so the lookup did not move it. The next lookup
  // succeeds with the cursor at the end.
  CHECK(Drain<IKVLEndpointInfo>(endpoints).size() == 2);
  CHECK(endpoints->GetEndpointFromDevice(Bstr(id), &endpoint) == S_OK);

  CHECK(endpoints->GetEndpointFromDevice(unlisted, &endpoint) == E_INVALIDARG);
  CHECK(endpoints->GetEndpointFromDevice(microphone, &endpoint) == E_INVALIDARG);
  CHECK(endpoints->GetEndpointFromDevice(nullptr, &endpoint) == E_POINTER);
  CHECK(endpoints->GetEndpointFromDevice(Bstr(id), nullptr) == E_POINTER);
}

TEST_CASE_FIXTURE(Client, "a file that is missing or not well-formed is read again by the next listing") {
  const auto names = [&] { return Join(Endpoints(), &IKVLEndpointInfo::get_FriendlyName); };
  const std::wstring missing = (machine.folder / "later.xml").wstring();
  const std::wstring broken = machine.WriteFile(L"broken.xml", "<broken");
  // Well-formed, but no configuration.
  const std::wstring unusable = machine.WriteFile(L"unusable.xml", "<kvl_configuration/>");
  machine.AddEndpoint(L"Missing", missing);
  machine.AddEndpoint(L"Broken", broken);
  machine.AddEndpoint(L"Unusable", unusable);
  CHECK(names() == L""s);

  // All three files are now good, but the unusable one stays unlisted, because its first content
  // parsed and was kept.
  for (const std::wstring& path : {missing, broken, unusable})
    machine.WriteFile(std::filesystem::path(path).filename(), kConfiguration);
  // A file that parsed is kept, whatever it held, and later edits are not seen.
  CHECK(names() == L"Simulated Audio Missing;Simulated Audio Broken;"s);
  for (const std::wstring& path : {missing, broken, unusable})
    machine.WriteFile(std::filesystem::path(path).filename(), "<broken");
  CHECK(names() == L"Simulated Audio Missing;Simulated Audio Broken;"s);
}
