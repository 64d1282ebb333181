#include "sim/Machine.h"

#include <fstream>

#include "sim/PolicyConfig.h"

namespace sim {
namespace {

// Every creation gives the same object.
class SingletonFactory : public Unknown<IClassFactory> {
 public:
  SingletonFactory(ComPtr<IUnknown> object, FaultPlan& faults) : object_(object), faults_(faults) {}

  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** result) override {
    *result = nullptr;
    return faults_.Fails() ? E_FAIL : object_->QueryInterface(iid, result);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  ComPtr<IUnknown> object_;
  FaultPlan& faults_;
};

}  // namespace

GUID ParseGuid(const wchar_t* text) {
  GUID guid;
  if (FAILED(IIDFromString(text, &guid))) throw std::invalid_argument("not a GUID");
  return guid;
}

std::filesystem::path ProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

Machine::Machine()
    : folder(std::filesystem::temp_directory_path() /
             (L"kvl-simulation-" + std::to_wstring(GetCurrentProcessId()))) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::filesystem::create_directories(folder);
  Offer(__uuidof(MMDeviceEnumerator), enumerator);
  Offer(ParseGuid(L"{294935CE-F637-4E7C-A41B-AB255460B862}"), Make<PolicyConfig>(*enumerator.Get()));
}

Machine::~Machine() {
  for (const DWORD registration : registrations_) CoRevokeClassObject(registration);
  CoUninitialize();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void Machine::Offer(REFCLSID clsid, ComPtr<IUnknown> object) {
  if (FAILED(CoRegisterClassObject(clsid, Make<SingletonFactory>(object, faults).Get(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &registrations_.emplace_back()))) {
    throw std::runtime_error("cannot register a simulated class");
  }
}

Device& Machine::AddEndpoint(const std::wstring& description, const std::wstring& configFile,
                             EDataFlow flow) {
  const std::wstring number = std::to_wstring(100 + enumerator->devices.size());
  Device& device = AddFilter(std::wstring(flow == eRender ? L"{0.0.0.00000000}" : L"{0.0.1.00000000}") +
                             L".{5e1fa0de-0000-4000-8000-abcdef000" + number + L"}");
  device.flow = flow;
  device.Properties().SetText(L"{b3f8fa53-0004-438e-9003-51a46e139bfc},6", L"Simulated Audio");
  device.Properties().SetText(L"{a45c254e-df1c-4efd-8020-67d146a850e0},2", description);
  if (!configFile.empty())
    device.Properties().SetText(L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},2", configFile);
  for (Device*& current : enumerator->defaultRender) {
    if (!current && flow == eRender) current = &device;
  }
  return device;
}

Device& Machine::AddFilter(const std::wstring& id) {
  return *enumerator->devices.emplace_back(Make<Device>(id, faults)).Get();
}

std::wstring Machine::WriteFile(const std::wstring& name, const std::string& content) const {
  const std::filesystem::path path = folder / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path.wstring();
}

}  // namespace sim
