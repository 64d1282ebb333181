#include "model/Paths.h"

#include <shlobj.h>

#include "platform/UniqueResource.h"

std::wstring GetKnownFolderPath(const KNOWNFOLDERID& folder) {
  UniqueTaskMemory<wchar_t> path;
  if (FAILED(SHGetKnownFolderPath(folder, 0, nullptr, path.put()))) return {};
  return WithTrailingBackslash(path.get());
}

std::wstring WithTrailingBackslash(std::wstring folder) {
  if (!folder.ends_with(L'\\')) folder += L'\\';
  return folder;
}

// The shell's path functions assume a buffer of MAX_PATH, which a caller's folder need not fit.
std::wstring GetFolderOf(const std::wstring& path) {
  const size_t last = path.find_last_of(L"\\:");
  return last == path.npos ? std::wstring() : WithTrailingBackslash(path.substr(0, last + 1));
}

const wchar_t* GetTechLibraryName() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? L"kvtech32.dll" : L"kvtech64.dll";
}
