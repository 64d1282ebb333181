#include "model/KVLAPOProcessLibrary.h"

#include <shlwapi.h>

#include "model/Paths.h"
#include "platform/Module.h"

namespace {

CriticalSection techLibraryLock;
std::wstring TechLibraryBasePath;

// True when the file exists.
bool BuildTechLibraryPath(std::wstring& path) {
  path = GetFolderOf(TechLibraryBasePath.empty() ? GetModulePath(nullptr) : TechLibraryBasePath);
  path += GetTechLibraryName();
  return PathFileExistsW(path.c_str());
}

void AddProcessName(const char* name, void* names) noexcept {
  try {
    static_cast<std::vector<std::string>*>(names)->emplace_back(name);
  } catch (const std::exception&) {
    // The caller is foreign code that cannot be unwound; the catalogue goes without this process.
  }
}

}  // namespace

KVLAPOProcessLibrary::KVLAPOProcessLibrary(const wchar_t* folder) : onlyHolder_(techLibraryLock) {
  if (folder && *folder) TechLibraryBasePath = folder;
}

bool KVLAPOProcessLibrary::EnsureLibraryLoaded() {
  std::wstring path;
  if (!module_ && BuildTechLibraryPath(path)) module_.reset(LoadLibraryW(path.c_str()));
  return static_cast<bool>(module_);
}

std::vector<std::string> KVLAPOProcessLibrary::EnumerateProcesses() {
  std::vector<std::string> names;
  if (!EnsureLibraryLoaded()) return names;
  if (const auto enumerate =
          FindExport<KVLTechEnumProcessesFunction>(module_.get(), "KVLTechEnumProcesses")) {
    enumerate(AddProcessName, &names);
  }
  return names;
}

bool KVLAPOProcessLibrary::CreateTechProcess(const std::string& name) {
  if (!EnsureLibraryLoaded()) return false;
  DestroyTechProcess();
  const auto create = FindExport<KVLTechCreateProcessFunction>(module_.get(), "KVLTechCreateProcess");
  destroy_ = FindExport<KVLTechDestroyProcessFunction>(module_.get(), "KVLTechDestroyProcess");
  if (!create || !destroy_) return false;
  // An object written out is the library's to take back, even when the answer refuses it; only
  // one that is there and accepted is asked for controls.
  const bool created = create(name.c_str(), &process_);
  return created && process_;
}

void KVLAPOProcessLibrary::DestroyTechProcess() {
  if (process_) destroy_(std::exchange(process_, nullptr));
}
