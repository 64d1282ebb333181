/*
 * Gives tests a client's path through the DLL: load it, get a class factory, create and initialize
 * the system object, and go from there to endpoints, modes and controls. Each step requires
 * success, so a test stops at the first call that fails and helpers return usable objects.
 */
#include "tests/support/Client.h"

std::wstring ControllerDll::Path() { return (sim::ProgramFolder() / "KVL_Ostrel_Controller.dll").wstring(); }

ControllerDll::ControllerDll() : library_(LoadLibraryW(Path().c_str())) { REQUIRE(module()); }

ComPtr<IClassFactory> ControllerDll::Factory(REFCLSID clsid) const {
  ComPtr<IClassFactory> factory;
  REQUIRE(Call("DllGetClassObject", &clsid, &IID_IClassFactory, factory.GetAddressOf()) == S_OK);
  return factory;
}

sim::Device& Client::AddEndpoint(const std::string& configXml) {
  // The number of devices so far makes the endpoint's name and its file's name unique: the first
  // gets config0.xml, the second config1.xml.
  const std::wstring number = std::to_wstring(machine.enumerator->devices.size());
  return machine.AddEndpoint(L"Speakers " + number,
                             machine.WriteFile(L"config" + number + L".xml", configXml));
}

// The system object is released on return; the caller keeps just the enumerator.
ComPtr<IKVLEndpointEnumerator> Client::Endpoints(const wchar_t* libraryFolder) {
  const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  REQUIRE(system->InitializeSystem(Bstr(libraryFolder)) == S_OK);
  return Get(system, &IKVLAPOSystem::EnumerateKVLEndpoints);
}

ComPtr<IKVLEndpointInfo5> Client::Open(const sim::Device& device, const wchar_t* libraryFolder) {
  ComPtr<IKVLEndpointInfo> endpoint;
  REQUIRE(Endpoints(libraryFolder)->GetEndpointFromDevice(Bstr(device.id), &endpoint) == S_OK);
  return As<IKVLEndpointInfo5>(endpoint);
}

ComPtr<IKVLOperatingMode> CurrentMode(const ComPtr<IKVLEndpointInfo5>& endpoint) {
  return Get(endpoint, &IKVLEndpointInfo::get_OpMode);
}

ComPtr<IKVLAPOControlEnumerator2> ControlsOf(const ComPtr<IKVLOperatingMode>& mode, KVLAPOControlType type) {
  ComPtr<IKVLAPOControlEnumerator> controls;
  REQUIRE(mode->get_KVLAPOControlEnumerator(type, &controls) == S_OK);
  return As<IKVLAPOControlEnumerator2>(controls);
}

// A name that is not found ends the test, so this cannot be used to check that a control is
// absent.
ComPtr<IKVLAPOControl> FindControl(const ComPtr<IKVLOperatingMode>& mode, const std::wstring& name,
                                   KVLAPOControlType type) {
  ComPtr<IKVLAPOControl> control;
  REQUIRE(ControlsOf(mode, type)->GetControlFromName(Bstr(name), &control) == S_OK);
  return control;
}
