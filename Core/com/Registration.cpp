#include "com/Registration.h"

#include "KVL_Ostrel_Controller.h"
#include "platform/ComBoundary.h"
#include "platform/ComPtr.h"
#include "platform/Module.h"
#include "platform/Registry.h"

namespace {

std::wstring GuidText(const GUID& guid) {
  wchar_t text[39];
  StringFromGUID2(guid, text, std::size(text));
  return text;
}

// The key of one class.
struct ClassKey {
  ClassKey(const ClassEntry& entry, bool perUser)
      : root(perUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT),
        path((perUser ? L"Software\\Classes\\CLSID\\" : L"CLSID\\") + GuidText(entry.clsid)) {}

  UniqueKey Create(const wchar_t* subkey) const {
    UniqueKey key;
    const LSTATUS status = RegCreateKeyExW(root, (path + subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_WRITE, nullptr, key.put(), nullptr);
    ThrowIfFailed(HRESULT_FROM_WIN32(status));
    return key;
  }

  void Write(const wchar_t* subkey, const wchar_t* name, const std::wstring& text) const {
    const LSTATUS status = SetRegistryText(Create(subkey).get(), name, text.c_str());
    ThrowIfFailed(HRESULT_FROM_WIN32(status));
  }

  HKEY root;
  std::wstring path;
};

ComPtr<ITypeLib> LoadOwnTypeLibrary(const std::wstring& path) {
  ComPtr<ITypeLib> library;
  ThrowIfFailed(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library));
  return library;
}

// MinGW's headers do not declare these functions. Each has the signature of its machine-wide twin.
template <class Function>
Function PerUserForm(Function, const char* name) {
  const auto function = FindExport<Function>(GetModuleHandleW(L"OLEAUT32.DLL"), name);
  if (!function) throw HResultError{HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)};
  return function;
}

}  // namespace

void RegisterComClass(const ClassEntry& entry, bool perUser) {
  // Nothing of an earlier registration may linger.
  ThrowIfFailed(UnregisterComClass(entry, perUser));
  const ClassKey key(entry, perUser);
  key.Write(L"", nullptr, std::wstring(entry.name) + L" Class");
  if (entry.programmable) key.Create(L"\\Programmable");
  key.Write(L"\\InprocServer32", nullptr, GetModulePath(Module::handle));
  key.Write(L"\\InprocServer32", L"ThreadingModel", entry.threadingModel);
  key.Write(L"\\TypeLib", nullptr, GuidText(LIBID_KVL_Ostrel_ControllerLib));
  key.Write(L"\\Version", nullptr, L"1.0");
}

HRESULT UnregisterComClass(const ClassEntry& entry, bool perUser) {
  const ClassKey key(entry, perUser);
  const LSTATUS status = RegDeleteTreeW(key.root, key.path.c_str());
  return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

void RegisterTypeLibrary(bool perUser) {
  std::wstring path = GetModulePath(Module::handle);
  const ComPtr<ITypeLib> library = LoadOwnTypeLibrary(path);
  const auto add = perUser ? PerUserForm(RegisterTypeLib, "RegisterTypeLibForUser") : RegisterTypeLib;
  ThrowIfFailed(add(library.Get(), path.data(), nullptr));
}

HRESULT UnregisterTypeLibrary(bool perUser) {
  const ComPtr<ITypeLib> library = LoadOwnTypeLibrary(GetModulePath(Module::handle));
  TLIBATTR* attributes = nullptr;
  ThrowIfFailed(library->GetLibAttr(&attributes));
  const TLIBATTR id = *attributes;
  library->ReleaseTLibAttr(attributes);
  const auto remove =
      perUser ? PerUserForm(UnRegisterTypeLib, "UnRegisterTypeLibForUser") : UnRegisterTypeLib;
  return remove(id.guid, id.wMajorVerNum, id.wMinorVerNum, id.lcid, id.syskind);
}
