#include <set>

#include "model/Text.h"
#include "tests/support/Client.h"

using namespace std::string_literals;

namespace {

struct Image {
  template <class Part>
  const Part* At(size_t offset) const {
    return reinterpret_cast<const Part*>(reinterpret_cast<const char*>(dll.module()) + offset);
  }
  const IMAGE_NT_HEADERS& Headers() const { return *At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew); }
  template <class Part>
  const Part* Directory(int index) const {
    return At<Part>(Headers().OptionalHeader.DataDirectory[index].VirtualAddress);
  }

  ControllerDll dll;
};

}  // namespace

TEST_CASE_FIXTURE(Image, "the DLL is for x64 and has the five exports of a COM server") {
  CHECK(Headers().FileHeader.Machine == IMAGE_FILE_MACHINE_AMD64);
  const auto* exports = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
  CHECK(exports->NumberOfFunctions == 5);
  std::string names;
  for (DWORD index = 0; index < exports->NumberOfNames; ++index) {
    names += At<char>(At<DWORD>(exports->AddressOfNames)[index]) + " "s;
  }
  CHECK(names == "DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer ");
}

TEST_CASE_FIXTURE(Image, "the DLL imports only what comes with Windows") {
  const std::set<std::wstring> windows = {L"ADVAPI32.DLL", L"KERNEL32.DLL", L"MSVCRT.DLL",
                                          L"NTDLL.DLL",    L"OLE32.DLL",    L"OLEAUT32.DLL",
                                          L"SETUPAPI.DLL", L"SHELL32.DLL",  L"SHLWAPI.DLL"};
  const auto* library = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
  REQUIRE(library->Name);
  for (; library->Name; ++library) {
    const std::wstring name = ToUpperCase(ToWideString(At<char>(library->Name)));
    CAPTURE(name);
    CHECK(windows.contains(name));
  }
}

TEST_CASE("installers can read the DLL's version") {
  const std::wstring path = ControllerDll::Path();
  Bytes resource(GetFileVersionInfoSizeW(path.c_str(), nullptr));
  REQUIRE(GetFileVersionInfoW(path.c_str(), 0, resource.size(), resource.data()));
  const auto query = [&](const wchar_t* name) {
    void* value = nullptr;
    UINT size = 0;
    REQUIRE(VerQueryValueW(resource.data(), name, &value, &size));
    return value;
  };

  const auto* fixed = static_cast<VS_FIXEDFILEINFO*>(query(L"\\"));
  CHECK(fixed->dwFileType == VFT_DLL);
  const auto halves = [](DWORD both) {
    return std::to_wstring(HIWORD(both)) + L"." + std::to_wstring(LOWORD(both));
  };
  CHECK(static_cast<wchar_t*>(query(L"\\StringFileInfo\\040904B0\\FileVersion")) ==
        halves(fixed->dwFileVersionMS) + L"." + halves(fixed->dwFileVersionLS));
  CHECK(static_cast<wchar_t*>(query(L"\\StringFileInfo\\040904B0\\OriginalFilename")) ==
        L"KVL_Ostrel_Controller.dll"s);
}
