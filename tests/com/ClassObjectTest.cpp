#include <algorithm>
#include <array>

#include "sim/AudioEngine.h"
#include "tests/com/Classes.h"
#include "tests/com/Walk.h"

namespace {

struct Server : Client {
  bool CanUnload() const { return dll.Call("DllCanUnloadNow") == S_OK; }
  HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object) const {
    return dll.Call("DllGetClassObject", &clsid, &iid, object);
  }
};

// The controlling object of an aggregate.
struct Outer : sim::Unknown<IPersist> {
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
};

}  // namespace

TEST_CASE_FIXTURE(Server, "only creatable classes have a class object") {
  for (const RegisteredClass& entry : kRegisteredClasses) {
    CAPTURE(entry.name);
    ComPtr<IClassFactory> factory;
    CHECK(GetClassObject(sim::ParseGuid(entry.clsid), IID_IClassFactory, &factory) ==
          (entry.createdAs ? S_OK : CLASS_E_CLASSNOTAVAILABLE));
  }
  void* object = this;
  for (const CLSID& unregistered : {CLSID_KVLEndpointEnumerator, CLSID_RegistrySettings}) {
    CHECK(GetClassObject(unregistered, IID_IUnknown, &object) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(object == nullptr);
    object = this;
  }
  CHECK(GetClassObject(CLSID_KVLAPOSystem, IID_IKVLAPOSystem, &object) == E_NOINTERFACE);
  CHECK(GetClassObject(CLSID_KVLAPOSystem, IID_IClassFactory, nullptr) == E_POINTER);
}

TEST_CASE_FIXTURE(Server, "every creatable class can be made alone or in an aggregate") {
  for (const RegisteredClass& entry : kRegisteredClasses) {
    if (!entry.createdAs) continue;
    CAPTURE(entry.name);
    const IID iid = sim::ParseGuid(entry.createdAs);
    const ComPtr<IClassFactory> factory = dll.Factory(sim::ParseGuid(entry.clsid));
    ComPtr<IUnknown> object, inner;
    CHECK(factory->CreateInstance(nullptr, iid, nullptr) == E_POINTER);
    CHECK(factory->CreateInstance(nullptr, IID_IPersist, &object) == E_NOINTERFACE);
    REQUIRE(factory->CreateInstance(nullptr, iid, &object) == S_OK);
    CHECK(As<IUnknown>(object).Get() == As<IUnknown>(As<IUnknown>(object)).Get());
    CHECK(object->QueryInterface(iid, nullptr) == E_POINTER);

    const ComPtr<IUnknown> outer = sim::Make<Outer>();
    CHECK(factory->CreateInstance(outer.Get(), iid, &object) == CLASS_E_NOAGGREGATION);
    const long references = sim::liveReferences;
    REQUIRE(factory->CreateInstance(outer.Get(), IID_IUnknown, &inner) == S_OK);
    CHECK(sim::liveReferences == references);
    CHECK(As<IUnknown>(inner).Get() == inner.Get());
    CHECK(inner->QueryInterface(IID_IPersist, &object) == E_NOINTERFACE);

    // The class's own interface belongs to the outer object, and counts there.
    REQUIRE(inner->QueryInterface(iid, &object) == S_OK);
    CHECK(sim::liveReferences == references + 1);
    CHECK(As<IPersist>(object).Get() == outer.Get());
    object = nullptr;
    CHECK(sim::liveReferences == references);
    CHECK(inner.Reset() == 0);
  }
}

TEST_CASE_FIXTURE(Server, "class objects, locks and objects each keep the DLL loaded") {
  CHECK(CanUnload());
  ComPtr<IClassFactory> factory = dll.Factory(CLSID_KVLAPOSystem);
  CHECK_FALSE(CanUnload());
  factory->LockServer(TRUE);
  factory = nullptr;
  CHECK_FALSE(CanUnload());
  dll.Factory(CLSID_KVLAPOSystem)->LockServer(FALSE);
  CHECK(CanUnload());
  const auto object = dll.Create<IUnknown>(CLSID_KVLAPOConfigProperty);
  CHECK_FALSE(CanUnload());
}

TEST_CASE_FIXTURE(Server, "a class object answers with its own count of references") {
  const ComPtr<IClassFactory> factory = dll.Factory(CLSID_KVLAPOSystem);
  const auto object = dll.Create<IUnknown>(CLSID_KVLAPOConfigProperty);
  const ComPtr<IClassFactory> other = dll.Factory(CLSID_KVLAPOConfigProperty);
  factory->LockServer(TRUE);
  CHECK(factory->AddRef() == 2);
  CHECK(other->AddRef() == 2);
  CHECK(factory->Release() == 1);
  CHECK(other->Release() == 1);
  factory->LockServer(FALSE);
}

TEST_CASE_FIXTURE(Server, "references are counted exactly across threads") {
  auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  RunOnThreads(4, [&](int) {
    for (int round = 0; round < 500000; ++round) system->AddRef();
    for (int round = 0; round < 500000; ++round) system->Release();
  });
  CHECK(system.Reset() == 0);
}

TEST_CASE_FIXTURE(Server, "objects can be released in any order, and a control works to the last") {
  AddEndpoint(ConfigXml(ModeXml("Music", {{"ORVO-KDHD Level", "40"}})));
  const long references = sim::liveReferences;
  std::array order = {0, 1, 2, 3, 4};
  do {
    ComPtr<IKVLAPOControl> control;
    std::vector<ComPtr<IUnknown>> objects;
    {
      const auto endpoints = Endpoints();
      const auto endpoint = Get(endpoints, &IKVLEndpointEnumerator::Next);
      const auto mode = Get(endpoint, &IKVLEndpointInfo::get_OpMode);
      const auto controls = ControlsOf(mode);
      control = Get(controls, &IKVLAPOControlEnumerator::Next);
      objects = {endpoints, endpoint, mode, controls, control};
    }
    for (const int index : order) {
      REQUIRE_FALSE(CanUnload());
      objects[index] = nullptr;
      if (index == 4) control = nullptr;
      if (!control) continue;
      CHECK(control->put_Value(index) == S_OK);
      CHECK(Get(control, &IKVLAPOControl::get_MaxValue) == 100);
    }
    REQUIRE(CanUnload());
    REQUIRE(sim::liveReferences == references);
  } while (std::ranges::next_permutation(order).found);
}

TEST_CASE_FIXTURE(Server, "no object answers for IDispatch, so no script can call it") {
  sim::Device& device = AddEndpoint(ConfigXml(ModeXml("Music", {{"ORVO-KDHD Level", "40"}})));
  const sim::AudioEngine engine(device, machine.faults);
  const auto endpoints = Endpoints();
  const auto endpoint = Get(endpoints, &IKVLEndpointEnumerator::Next);
  const auto modes = Get(endpoint, &IKVLEndpointInfo::GetOpModeEnumerator);
  const auto mode = Get(endpoint, &IKVLEndpointInfo::get_OpMode);
  const auto controls = ControlsOf(mode);
  const auto properties = Get(endpoint, &IKVLEndpointInfo::get_config_enum);
  std::vector<ComPtr<IUnknown>> objects = {
      endpoints,
      endpoint,
      modes,
      mode,
      controls,
      Get(controls, &IKVLAPOControlEnumerator::Next),
      properties,
      Get(properties, &IKVLAPOConfigEnumerator::Next),
      Get(As<IKVLEndpointInfo2>(endpoint), &IKVLEndpointInfo2::get_AnalysisData)};
  for (const RegisteredClass& entry : kRegisteredClasses) {
    if (entry.createdAs) objects.push_back(dll.Create<IUnknown>(sim::ParseGuid(entry.clsid)));
  }
  for (size_t index = 0; index < objects.size(); ++index) {
    CAPTURE(index);
    void* dispatch = this;
    CHECK(objects[index]->QueryInterface(IID_IDispatch, &dispatch) == E_NOINTERFACE);
    CHECK(dispatch == nullptr);
  }
}
