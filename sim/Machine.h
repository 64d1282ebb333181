#pragma once

#include <filesystem>

#include "sim/DeviceEnumerator.h"

namespace sim {

// The GUID in a text such as L"{...}".
GUID ParseGuid(const wchar_t* text);

// The folder of the running program, where the DLL and the processing library lie, too.
std::filesystem::path ProgramFolder();

// The world around the DLL while this object lives: a single-threaded apartment on the calling
// thread, a registry of its own, a scratch folder and audio devices that COM finds in place of
// the real ones.
class Machine {
 public:
  Machine();
  ~Machine();

  // An active endpoint whose properties name the configuration file, unless that is empty. The
  // first render endpoint becomes the default one.
  Device& AddEndpoint(const std::wstring& description, const std::wstring& configFile,
                      EDataFlow flow = eRender);
  // A device that is no endpoint and is found only by its id.
  Device& AddFilter(const std::wstring& id);

  // Writes a file in the scratch folder and returns its path.
  std::wstring WriteFile(const std::wstring& name, const std::string& content) const;

  // Covers the calls to the audio devices and to all that hangs on them.
  FaultPlan faults;
  const ComPtr<DeviceEnumerator> enumerator = Make<DeviceEnumerator>(faults);
  const std::filesystem::path folder;

 private:
  void Offer(REFCLSID clsid, ComPtr<IUnknown> object);

  RegistrySandbox registry_;
  std::vector<DWORD> registrations_;
};

}  // namespace sim
