#include "model/KVLAPOEndpointTools.h"

#include "sim/ImportHook.h"
#include "sim/Machine.h"
#include "tests/support/Testing.h"

using namespace std::string_literals;

namespace {

struct Listener : IKVLAPOEndpointListener {
  void OnEndpointChanged(KVLAPOEndpointChangeKind kind) override {
    last = kind;
    ++calls;
    if (const auto action = std::exchange(once, nullptr)) action();
    heard.Set();
  }

  int Next() {
    REQUIRE(heard.Wait());
    return last;
  }

  std::function<void()> once;
  std::atomic<int> last = -1;
  std::atomic<int> calls = 0;
  Signal heard;
};

struct Tools {
  std::wstring Listed() {
    std::vector<KVLAPOEndpointInfo> endpoints(1);
    const bool any = tools.EnumerateEndpoints(endpoints);
    CHECK(any == !endpoints.empty());
    std::wstring names;
    for (const auto& endpoint : endpoints) names += endpoint.deviceDescription;
    return names;
  }

  void Watch() {
    tools.AddListener(&listener);
    REQUIRE(tools.StartWatching());
  }

  sim::Machine machine;
  sim::DeviceEnumerator& devices = *machine.enumerator.Get();
  sim::Device& first = machine.AddEndpoint(L"A", L"");
  sim::Device& second = machine.AddEndpoint(L"B", L"");
  const GUID effectsFormat = sim::ParseGuid(L"{1DA5D803-D492-4EDD-8C23-E0C0FFEE7F0E}");
  Listener listener, other;
  KVLAPOEndpointTools tools;
};

}  // namespace

TEST_CASE_FIXTURE(Tools, "active render endpoints whose description loads are listed") {
  machine.AddEndpoint(L"Capture", L"", eCapture);
  machine.AddEndpoint(L"Disabled", L"").state = DEVICE_STATE_DISABLED;
  machine.AddEndpoint(L"Unplugged", L"").state = DEVICE_STATE_UNPLUGGED;
  machine.AddEndpoint(L"Without keys", L"").Properties().Delete();
  machine.AddEndpoint(L"C", L"");
  CHECK(Listed() == L"ABC"s);
}

TEST_CASE_FIXTURE(Tools, "a failing call ends the listing, and what was gathered stays") {
  const long references = sim::liveReferences;
  // Creation, enumeration and count; item and state of each device; id and property store of each.
  long call = 0;
  for (const std::wstring expected : {L"", L"", L"", L"", L"", L"A", L"A", L"B", L"AB", L"A", L"AB"}) {
    machine.faults.FailCall(++call);
    CAPTURE(call);
    CHECK(Listed() == expected);
    CHECK(sim::liveReferences == references);
  }
}

TEST_CASE_FIXTURE(Tools, "the default is set for the console role and read for the multimedia role") {
  KVLAPOEndpointInfo endpoint;
  CHECK_FALSE(tools.SetDefaultEndpoint(endpoint));
  endpoint.deviceId = second.id;
  CHECK(tools.SetDefaultEndpoint(endpoint));
  CHECK(devices.defaultRender[eConsole] == &second);

  CHECK(tools.GetDefaultRenderEndpoint(endpoint));
  CHECK(endpoint.deviceDescription == L"A"s);
  devices.defaultRender[eMultimedia] = nullptr;
  CHECK_FALSE(tools.GetDefaultRenderEndpoint(endpoint));
}

TEST_CASE_FIXTURE(Tools, "listeners are told the kind of each change") {
  Watch();
  for (const DWORD state : {2, 1, 4, 1, 8}) {
    devices.SetState(first, state);
    CHECK(listener.Next() == (state == 1 ? 2 : 1));
  }
  devices.ChangeProperty(first, {effectsFormat, 5});
  CHECK(listener.Next() == 3);
  devices.SetDefault(second, eCommunications);
  CHECK(listener.Next() == 0);

  CHECK(FinishesPromptly([&] { CHECK(tools.StopWatching()); }));
  CHECK(devices.clients.empty());
  CHECK_FALSE(tools.StopWatching());
}

TEST_CASE_FIXTURE(Tools, "changes that come while a listener is busy are reported as the last that counts") {
  listener.once = [&] {
    devices.SetState(first, DEVICE_STATE_ACTIVE);
    devices.SetState(first, DEVICE_STATE_UNPLUGGED);
    devices.SetState(first, 3);
    devices.ChangeProperty(first, {effectsFormat, 4});
    devices.ChangeProperty(first, {GUID{}, 5});
  };
  Watch();
  devices.SetDefault(second, eConsole);
  while (listener.Next() != 1) continue;
  tools.StopWatching();
  CHECK(listener.calls == 2);
}

TEST_CASE_FIXTURE(Tools, "the second listener starts the watcher, and a disabled one hears nothing") {
  tools.AddListener(&other);
  CHECK(devices.clients.empty());
  tools.AddListener(&listener);
  tools.AddListener(nullptr);
  tools.DisableListener(&other);
  devices.SetDefault(second, eConsole);
  CHECK(listener.Next() == 0);
  tools.StopWatching();
  CHECK(other.calls == 0);
}

TEST_CASE_FIXTURE(Tools, "a listener may change the listeners") {
  listener.once = [&] {
    tools.DisableListener(&listener);
    tools.AddListener(&other);
  };
  Watch();
  devices.SetDefault(second, eConsole);
  CHECK(listener.Next() == 0);
  devices.ChangeProperty(first, {effectsFormat, 5});
  while (other.Next() != 3) continue;
  CHECK(FinishesPromptly([&] { tools.StopWatching(); }));
  CHECK(listener.calls == 1);
}

TEST_CASE_FIXTURE(Tools, "watching fails with the enumerator, and ends with the object") {
  for (const long call : {2, 3}) {
    machine.faults.FailCall(call);
    CHECK_FALSE(tools.StartWatching());
  }
  CHECK(KVLAPOEndpointTools().StartWatching());
  CHECK(devices.clients.empty());
}

TEST_CASE_FIXTURE(Tools, "a watcher whose wait fails ends") {
  const sim::ImportHook hook(
      GetModuleHandleW(nullptr), "WaitForMultipleObjects",
      +[](DWORD, const HANDLE*, BOOL, DWORD) { return WAIT_FAILED; });
  Watch();
  CHECK(FinishesPromptly([&] { tools.StopWatching(); }));
}

TEST_CASE_FIXTURE(Tools, "the notification client answers for two interfaces") {
  void* object = nullptr;
  CHECK(tools.QueryInterface(sim::ParseGuid(L"{7991EEC9-7E89-4D85-8390-6C703CEC60C0}"), &object) == S_OK);
  CHECK(object == static_cast<IMMNotificationClient*>(&tools));
  CHECK(tools.QueryInterface(IID_IUnknown, &object) == S_OK);
  CHECK(tools.QueryInterface(IID_IClassFactory, &object) == E_NOINTERFACE);
  CHECK(tools.QueryInterface(IID_IUnknown, nullptr) == E_NOINTERFACE);
}
