#pragma once

#include <string>
#include <vector>

#include "model/TechLibrary.h"
#include "platform/CriticalSection.h"
#include "platform/UniqueResource.h"

// Holds the processing technology library, and one of its processes at a time, while a catalogue is
// read. Holders share the library's folder, so a second one waits until the first is gone.
class KVLAPOProcessLibrary {
 public:
  // `folder` ends with a backslash. Null or empty means the folder last given, or else that of the
  // process's executable.
  explicit KVLAPOProcessLibrary(const wchar_t* folder);
  ~KVLAPOProcessLibrary() { DestroyTechProcess(); }

  bool EnsureLibraryLoaded();
  // Empty when the library or its export is missing.
  std::vector<std::string> EnumerateProcesses();

  void SetProcessName(const std::string& name) { processName_ = name; }
  // Destroys the current process first. An object that the library writes out becomes the current
  // process even when the library refuses it, and is handed back by the next DestroyTechProcess.
  bool CreateTechProcess(const std::string& name);
  void DestroyTechProcess();
  IKVLTechProcess& GetProcess() const { return *process_; }

 private:
  std::lock_guard<CriticalSection> onlyHolder_;
  UniqueLibrary module_;
  IKVLTechProcess* process_ = nullptr;
  std::string processName_;
  KVLTechDestroyProcessFunction destroy_ = nullptr;
};
