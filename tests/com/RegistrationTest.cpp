#include <set>

#include "model/Text.h"
#include "platform/Registry.h"
#include "sim/FaultPlan.h"
#include "sim/ImportHook.h"
#include "tests/com/Classes.h"
#include "tests/support/Client.h"
#include "tests/support/Process.h"

using namespace std::string_literals;

namespace {

const std::wstring kLibraryId = L"{B6866F41-EA84-4BF3-B1FB-14AC039523C6}";
const std::wstring kUserClasses = L"Software\\Classes\\";

// A key and all below it, one sorted line for each key and each value. Empty when it does not exist.
std::wstring Dump(HKEY root, const std::wstring& path, const std::wstring& label = L"") {
  UniqueKey key;
  if (RegOpenKeyW(root, path.c_str(), key.put()) != ERROR_SUCCESS) return {};
  std::set<std::wstring> values, subkeys;
  wchar_t name[MAX_PATH];
  for (DWORD index = 0, size; size = MAX_PATH, !RegEnumValueW(key.get(), index, name, &size, 0, 0, 0, 0);
       ++index) {
    const RegistryValue value = QueryRegistryValue(key.get(), name);
    CHECK(value.type == REG_SZ);
    values.insert(name + L"="s + value.AsText().value_or(L"?") + L"\n");
  }
  for (DWORD index = 0; !RegEnumKeyW(key.get(), index, name, MAX_PATH); ++index) {
    subkeys.insert(Dump(key.get(), name, name));
  }
  std::wstring text = L"[" + label + L"]\n";
  for (const auto& lines : {values, subkeys}) {
    for (const std::wstring& line : lines) text += line;
  }
  return text;
}

std::wstring ExpectedKey(const RegisteredClass& entry, const std::wstring& label = L"") {
  return L"[" + label + L"]\n=" + entry.name + L" Class\n" +  //
         L"[InprocServer32]\n=" + ControllerDll::Path() + L"\nThreadingModel=" + entry.threadingModel +
         L"\n" +                                                              //
         (entry.name == L"KVLCOMEndpointInfo" ? L"[Programmable]\n" : L"") +  //
         L"[TypeLib]\n=" + kLibraryId + L"\n[Version]\n=1.0\n";
}

void CheckClasses(HKEY root, const std::wstring& prefix, bool registered) {
  for (const RegisteredClass& entry : kRegisteredClasses) {
    CAPTURE(entry.name);
    CHECK(Dump(root, prefix + L"CLSID\\" + entry.clsid) == (registered ? ExpectedKey(entry) : L""));
  }
}

bool TypeLibraryIsRegistered() {
  ComPtr<ITypeLib> library;
  return LoadRegTypeLib(sim::ParseGuid(kLibraryId.c_str()), 1, 4, 0x409, &library) == S_OK;
}

DWORD Regsvr32(const std::wstring& options, const std::wstring& path = ControllerDll::Path()) {
  return RunProgram(L"regsvr32 /s " + options + L" \"" + path + L"\"");
}

// The server that the machine's class keys named before a test, registered again after it.
class EarlierServer {
 public:
  EarlierServer() {
    LONG size = sizeof(path_);
    registered_ = !RegQueryValueW(
        HKEY_CLASSES_ROOT, L"CLSID\\{FCDE348C-3789-43E4-B80D-BED94FBB02B8}\\InprocServer32", path_, &size);
  }
  ~EarlierServer() {
    if (registered_) Regsvr32(L"", path_);
  }

 private:
  wchar_t path_[MAX_PATH];
  bool registered_;
};

// The DLL with empty class hives, which only this process sees.
struct Sandboxed {
  Sandboxed() {
    for (const auto& [root, name] :
         {std::pair(HKEY_CLASSES_ROOT, L"Root"), std::pair(HKEY_CURRENT_USER, L"User")}) {
      REQUIRE(RegOverridePredefKey(root, CreateMachineKey(name, KEY_ALL_ACCESS).get()) == ERROR_SUCCESS);
    }
  }
  ~Sandboxed() {
    for (const HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER}) RegOverridePredefKey(root, nullptr);
  }

  HRESULT Install(BOOL install, const wchar_t* commandLine) const {
    return dll.Call("DllInstall", install, commandLine);
  }

  ControllerDll dll;
  sim::RegistrySandbox sandbox;
};

sim::FaultPlan faults;

LSTATUS WINAPI SetValueOrFail(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return faults.Fails() ? ERROR_ACCESS_DENIED : RegSetValueExW(key, name, 0, type, data, size);
}

LSTATUS WINAPI DeleteTreeOrFail(HKEY key, LPCWSTR path) {
  return faults.Fails() ? ERROR_ACCESS_DENIED : RegDeleteTreeW(key, path);
}

HRESULT WINAPI FailToRegisterTypeLibrary(ITypeLib*, LPCOLESTR, LPCOLESTR) { return TYPE_E_REGISTRYACCESS; }

FARPROC WINAPI LookUpFailingTypeLibraryForUser(HMODULE module, LPCSTR name) {
  if (HIWORD(name) && name == "RegisterTypeLibForUser"s)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(FailToRegisterTypeLibrary));
  return GetProcAddress(module, name);
}

std::string lookedUp;

FARPROC WINAPI RecordLookUp(HMODULE module, LPCSTR name) {
  if (HIWORD(name)) lookedUp += name + " "s;
  return GetProcAddress(module, name);
}

}  // namespace

// This and the apartments' test are the only ones that touch the real class keys; all others load the DLL by
// its path.
TEST_CASE("regsvr32 registers the DLL for the machine or the user, and removes it") {
  const EarlierServer earlier;
  REQUIRE(Regsvr32(L"") == 0);
  CheckClasses(HKEY_CLASSES_ROOT, L"", true);
  CHECK(TypeLibraryIsRegistered());
  {
    const sim::Machine machine;
    ComPtr<IKVLAPOSystem> system;
    CHECK(CoCreateInstance(CLSID_KVLAPOSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IKVLAPOSystem, &system) ==
          S_OK);
  }
  REQUIRE(Regsvr32(L"/u") == 0);
  CheckClasses(HKEY_CLASSES_ROOT, L"", false);
  CHECK(Dump(HKEY_CLASSES_ROOT, L"TypeLib\\" + kLibraryId) == L""s);

  REQUIRE(Regsvr32(L"/n /i:user") == 0);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, true);
  CheckClasses(HKEY_LOCAL_MACHINE, kUserClasses, false);
  CHECK(TypeLibraryIsRegistered());
  REQUIRE(Regsvr32(L"/u /n /i:user") == 0);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, false);
  CHECK_FALSE(TypeLibraryIsRegistered());
}

// No interface has a proxy, so nothing crosses from one apartment to another. An Apartment class that a
// thread of the multithreaded apartment asks for is made in an apartment of COM's own, and cannot be
// handed over from there. A class without a class object is made in neither.
TEST_CASE("a class made through COM is made on a thread of either apartment as its threading model allows") {
  // In a process of its own, so that what COM keeps of it touches no other test.
  CHECK(RunSkippedCase("child: classes made through COM on threads of both apartments") == 0);
}

TEST_CASE("child: classes made through COM on threads of both apartments" * doctest::skip()) {
  const EarlierServer earlier;
  REQUIRE(Regsvr32(L"") == 0);
  for (const DWORD apartment : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
    CAPTURE(apartment);
    // What CoCreateInstance gives for `iid` on a new thread of that apartment, what marshalling the object
    // gives, and what the object then gives for `other`.
    struct Made {
      HRESULT created = E_UNEXPECTED, marshalled = E_UNEXPECTED, asked = E_UNEXPECTED;
    };
    const auto create = [&](const CLSID& clsid, const IID& iid, const IID& other = IID_IUnknown) {
      Made made;
      auto& [created, marshalled, asked] = made;
      RunOnThreads(1, [&](int) {
        CoInitializeEx(nullptr, apartment);
        {
          ComPtr<IUnknown> object;
          created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object);
          ComPtr<IStream> stream;
          ComPtr<IUnknown> asAsked;
          if (object) {
            marshalled = CoMarshalInterThreadInterfaceInStream(iid, object.Get(), &stream);
            asked = object->QueryInterface(other, &asAsked);
          }
        }
        CoUninitialize();
      });
      return made;
    };
    for (const RegisteredClass& entry : kRegisteredClasses) {
      CAPTURE(entry.name);
      const CLSID clsid = sim::ParseGuid(entry.clsid);
      if (!entry.createdAs) {
        CHECK(create(clsid, IID_IUnknown).created == CLASS_E_CLASSNOTAVAILABLE);
        continue;
      }
      const IID iid = sim::ParseGuid(entry.createdAs);
      const Made asInterface = create(clsid, iid);
      const bool madeHere = apartment == COINIT_APARTMENTTHREADED || entry.threadingModel == L"Both";
      CHECK(asInterface.created == (madeHere ? S_OK : E_NOINTERFACE));
      if (madeHere) CHECK(asInterface.marshalled == E_NOINTERFACE);
      // Asked for IUnknown alone, COM hands back its own stand-in, which does not give the class's interface.
      const Made asUnknown = create(clsid, IID_IUnknown, iid);
      CHECK(asUnknown.created == S_OK);
      CHECK(asUnknown.asked == (madeHere ? S_OK : E_NOINTERFACE));
    }
    // Declared by the header, but registered by nobody.
    for (const CLSID& clsid : {CLSID_KVLEndpointEnumerator, CLSID_RegistrySettings}) {
      CHECK(create(clsid, IID_IUnknown).created == REGDB_E_CLASSNOTREG);
    }
  }
  REQUIRE(Regsvr32(L"/u") == 0);
  CheckClasses(HKEY_CLASSES_ROOT, L"", false);
}

TEST_CASE_FIXTURE(Sandboxed, "registration writes these classes and no others, over whatever was there") {
  sim::MachineKey{L"Root\\CLSID\\"s + kRegisteredClasses[0].clsid + L"\\Stale"}.SetText(L"", L"old");
  REQUIRE(dll.Call("DllRegisterServer") == S_OK);
  std::set<std::wstring> keys;
  for (const RegisteredClass& entry : kRegisteredClasses) keys.insert(ExpectedKey(entry, entry.clsid));
  std::wstring expected = L"[]\n";
  for (const std::wstring& key : keys) expected += key;
  CHECK(Dump(HKEY_CLASSES_ROOT, L"CLSID") == expected);
  // No ProgID, and no interface key, which only an interface that can be marshalled would have.
  std::set<std::wstring> topKeys;
  wchar_t name[MAX_PATH];
  for (DWORD index = 0; !RegEnumKeyW(HKEY_CLASSES_ROOT, index, name, MAX_PATH); ++index) {
    topKeys.insert(ToUpperCase(name));
  }
  CHECK(topKeys == std::set<std::wstring>{L"CLSID", L"TYPELIB"});

  REQUIRE(dll.Call("DllUnregisterServer") == S_OK);
  CHECK(ToUpperCase(Dump(HKEY_CLASSES_ROOT, L"")) == L"[]\n[CLSID]\n[TYPELIB]\n"s);
  // The type library is no longer registered, which the system reports.
  CHECK(dll.Call("DllUnregisterServer") == E_INVALIDARG);
  CHECK(ToUpperCase(Dump(HKEY_CLASSES_ROOT, L"")) == L"[]\n[CLSID]\n[TYPELIB]\n"s);
}

TEST_CASE_FIXTURE(Sandboxed, "only the word user selects the user's classes, and does so for good") {
  for (const wchar_t* commandLine : {L"username", L"", static_cast<const wchar_t*>(nullptr)}) {
    REQUIRE(Install(TRUE, commandLine) == S_OK);
    CheckClasses(HKEY_CLASSES_ROOT, L"", true);
    REQUIRE(Install(FALSE, commandLine) == S_OK);
  }
  REQUIRE(Install(TRUE, L"USER") == S_OK);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, true);
  CheckClasses(HKEY_CLASSES_ROOT, L"", false);
  REQUIRE(dll.Call("DllUnregisterServer") == S_OK);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, false);
  REQUIRE(dll.Call("DllRegisterServer") == S_OK);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, true);
  CheckClasses(HKEY_CLASSES_ROOT, L"", false);
  REQUIRE(Install(FALSE, L"") == S_OK);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, false);
}

// COM merges the user's classes into HKEY_CLASSES_ROOT, which Wine does not, so here the classes are found
// as COM would find them.
TEST_CASE_FIXTURE(
    Sandboxed, "a registration for the user leads to this DLL, and registers the type library for the user") {
  const sim::ImportHook lookUp(dll.module(), "GetProcAddress", RecordLookUp);
  lookedUp.clear();
  REQUIRE(Install(TRUE, L"user") == S_OK);
  CHECK(lookedUp == "RegisterTypeLibForUser ");
  CHECK(TypeLibraryIsRegistered());

  const RegisteredClass& system =
      *std::ranges::find(kRegisteredClasses, L"KVLAPOSystem", &RegisteredClass::name);
  wchar_t path[MAX_PATH];
  LONG size = sizeof(path);
  REQUIRE(RegQueryValueW(HKEY_CURRENT_USER,
                         (kUserClasses + L"CLSID\\" + system.clsid + L"\\InprocServer32").c_str(), path,
                         &size) == ERROR_SUCCESS);
  const UniqueLibrary server(LoadLibraryW(path));
  REQUIRE(server.get() == dll.module());
  ComPtr<IClassFactory> factory;
  REQUIRE(FindExport<LPFNGETCLASSOBJECT>(server.get(), "DllGetClassObject")(
              sim::ParseGuid(system.clsid), IID_IClassFactory, &factory) == S_OK);
  ComPtr<IKVLAPOSystem> object;
  CHECK(factory->CreateInstance(nullptr, IID_IKVLAPOSystem, &object) == S_OK);

  lookedUp.clear();
  REQUIRE(Install(FALSE, L"user") == S_OK);
  CHECK(lookedUp == "UnRegisterTypeLibForUser ");
  CHECK_FALSE(TypeLibraryIsRegistered());
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, false);
  // As for the machine, a second unregistration finds no type library.
  CHECK(Install(FALSE, L"user") == E_INVALIDARG);
  CheckClasses(HKEY_CURRENT_USER, kUserClasses, false);
}

TEST_CASE_FIXTURE(Sandboxed, "an installation that fails at any step leaves nothing registered, for either") {
  const sim::ImportHook values(dll.module(), "RegSetValueExW", SetValueOrFail);
  const sim::ImportHook library(dll.module(), "RegisterTypeLib", FailToRegisterTypeLibrary);
  const sim::ImportHook lookUp(dll.module(), "GetProcAddress", LookUpFailingTypeLibraryForUser);
  // The machine's first, since the word user selects the user's classes for good.
  for (const auto& [commandLine, root, prefix] :
       {std::tuple(L"", HKEY_CLASSES_ROOT, L""s), std::tuple(L"user", HKEY_CURRENT_USER, kUserClasses)}) {
    CAPTURE(std::wstring(commandLine));
    long call = 0;
    do {
      faults.FailCall(++call);
      const HRESULT result = Install(TRUE, commandLine);
      CHECK(result == (faults.Struck() ? E_ACCESSDENIED : TYPE_E_REGISTRYACCESS));
      CHECK(Dump(root, prefix + L"CLSID") == L"[]\n"s);
    } while (faults.Struck());
    CHECK(call > 1);
  }
}

TEST_CASE_FIXTURE(Sandboxed, "unregistration reports a key that it cannot remove, and removes the rest") {
  REQUIRE(dll.Call("DllRegisterServer") == S_OK);
  const sim::ImportHook hook(dll.module(), "RegDeleteTreeW", DeleteTreeOrFail);
  faults.FailCall(1);
  CHECK(dll.Call("DllUnregisterServer") == E_ACCESSDENIED);
  const RegisteredClass& first = kRegisteredClasses[0];
  CHECK(Dump(HKEY_CLASSES_ROOT, L"CLSID") == L"[]\n" + ExpectedKey(first, first.clsid));
  CHECK_FALSE(TypeLibraryIsRegistered());
}

// DllRegisterServer is what regsvr32 calls without /i. Unregistration removes what a failed registration
// left, and reports the type library that it did not find.
TEST_CASE_FIXTURE(Sandboxed,
                  "a registration that fails keeps the classes that it wrote, until unregistration") {
  const sim::ImportHook values(dll.module(), "RegSetValueExW", SetValueOrFail);
  const sim::ImportHook library(dll.module(), "RegisterTypeLib", FailToRegisterTypeLibrary);
  // A class takes five values, so the 16th write is the first of the fourth class, which stays half made.
  const struct {
    long failingWrite;
    HRESULT result;
    size_t wholeClasses;
  } cases[] = {{0, TYPE_E_REGISTRYACCESS, std::size(kRegisteredClasses)}, {16, E_ACCESSDENIED, 3}};
  for (const auto& row : cases) {
    CAPTURE(row.failingWrite);
    faults.FailCall(row.failingWrite);
    CHECK(dll.Call("DllRegisterServer") == row.result);
    for (size_t index = 0; index < std::size(kRegisteredClasses); ++index) {
      const RegisteredClass& entry = kRegisteredClasses[index];
      CAPTURE(entry.name);
      const std::wstring key = Dump(HKEY_CLASSES_ROOT, L"CLSID\\" + std::wstring(entry.clsid));
      if (index < row.wholeClasses) CHECK(key == ExpectedKey(entry));
      if (index > row.wholeClasses) CHECK(key == L"");
    }
    CHECK(dll.Call("DllUnregisterServer") == E_INVALIDARG);
    CHECK(Dump(HKEY_CLASSES_ROOT, L"CLSID") == L"[]\n"s);
    CHECK_FALSE(TypeLibraryIsRegistered());
  }
}
