// The Qualcomm DSP object: its creation, the sequence of its messages and its failures.

#include <numeric>

#include "offload/qualcomm/QCProof.h"
#include "tests/offload/qualcomm/QualcommRig.h"

namespace {

using Numbers = std::vector<uint32_t>;

const Tovimar kWholeMode = {{"Process Enable", 1}, {"Main Tech", 1},      {"HPF Enable", 1},
                            {"HPF Order", 2},      {"HPF Frequency", 90}, {"Hard Limiter Enable", 1},
                            {"Link PEQ Enable", 1}};
const Numbers kAllIds = {kZelmahdxId, kQnhpId, kHpfId, kLimiterId, kPeqId, kControlId};

// A mode of a client's own making, which is its own enumerator and its own current control.
class ForeignMode : public sim::Unknown<IKVLOperatingMode, IKVLAPOControlEnumerator, IKVLAPOControl> {
 public:
  struct Entry {
    const wchar_t* name;
    LONG value;
    HRESULT valueResult = S_OK;
  };

  std::vector<Entry> entries;
  HRESULT enumeratorResult = S_OK;

  STDMETHODIMP get_KVLAPOControlEnumerator(KVLAPOControlType type,
                                           IKVLAPOControlEnumerator** result) override {
    CHECK(type == kKVLAPO_Cont_Public);
    next_ = 0;
    return FAILED(enumeratorResult) ? enumeratorResult : sim::HandOut(this, result);
  }
  STDMETHODIMP Next(IKVLAPOControl** result) override {
    return next_++ < entries.size() ? sim::HandOut(this, result) : S_FALSE;
  }
  STDMETHODIMP get_DisplayValue(BSTR* name) override {
    *name = SysAllocString(entries.at(next_ - 1).name);
    return S_OK;
  }
  STDMETHODIMP get_Value(LONG* value) override {
    *value = entries.at(next_ - 1).value;
    return entries.at(next_ - 1).valueResult;
  }

  STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP RestoreDefaults() override { return E_NOTIMPL; }
  STDMETHODIMP get_APOEnable(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_APOEnable(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Scale(KVL_QTV_SCALE*) override { return E_NOTIMPL; }
  STDMETHODIMP get_MinValue(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_MaxValue(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Value(LONG) override { return E_NOTIMPL; }

 private:
  size_t next_ = 0;
};

// The pairs that a driver with the same constants expects.
Bytes ExpectedProof() {
  Bytes untaken(256), table, pairs;
  std::iota(untaken.begin(), untaken.end(), 0);
  for (uint32_t state = kQCProofSeed; !untaken.empty(); state = ScrambleQCProofState(state)) {
    table.push_back(untaken[state % untaken.size()]);
    std::erase(untaken, table.back());
  }
  for (const uint8_t index : kQCProofIndexes) pairs = pairs + Bytes{index, table[index]};
  return pairs;
}

template <intptr_t kResult>
intptr_t Return() {
  return kResult;
}

void CheckNoDspObject(const ComPtr<IKVLEndpointInfo5>& endpoint) {
  const int handles = CountHandles();
  auto* dsp = reinterpret_cast<IKVLAPOQCDSP*>(endpoint.Get());
  CHECK(endpoint->GetQCDSPInterface(&dsp) == E_NOTIMPL);
  CHECK(dsp == nullptr);
  CHECK(CountHandles() == handles);
}

}  // namespace

TEST_CASE("A whole mode goes out as six framed messages, the control message last") {
  QualcommRig rig(kWholeMode);
  REQUIRE(rig.Write() == S_OK);
  CHECK(rig.SentIds() == kAllIds);
  CHECK(rig.HeaderFields(8) == Numbers{92, 88, 108, 24, 220, 8});
  for (const Bytes& request : rig.driver.traffic) {
    CHECK(request.size() == sim::Read<uint32_t>(request, 8) + 16);
    CHECK(sim::Read<uint32_t>(request, request.size() - 4) == 0);
  }
  CHECK(rig.Flags() == 0x3B);
}

TEST_CASE("A trigger control sends its messages by being there and sets its flag by its value") {
  const struct {
    std::string trigger;
    int value;
    Numbers ids;
    int flags;
  } cases[] = {
      {"Process Enable", 1, {kControlId}, 0x01},
      {"Process Enable", 0, {kControlId}, 0x00},
      {"Main Tech", 0, {kZelmahdxId, kQnhpId, kControlId}, 0x00},
      {"Main Tech", 1, {kZelmahdxId, kQnhpId, kControlId}, 0x02},
      {"Main Tech", 4, {kZelmahdxId, kQnhpId, kControlId}, 0x04},
      {"Main Tech", 5, {kZelmahdxId, kQnhpId, kControlId}, 0x00},
      {"HPF Enable", 0, {kHpfId, kControlId}, 0x00},
      {"HPF Enable", 2, {kHpfId, kControlId}, 0x08},
      {"Link PEQ Enable", 0, {kPeqId, kControlId}, 0x00},
      {"Link PEQ Enable", 1, {kPeqId, kControlId}, 0x10},
      {"Hard Limiter Enable", 0, {kLimiterId, kControlId}, 0x00},
      {"Hard Limiter Enable", 1, {kLimiterId, kControlId}, 0x20},
  };
  for (const auto& row : cases) {
    INFO(row.trigger, " = ", row.value);
    QualcommRig rig({{row.trigger, row.value}, {"HPF Order", 2}, {"HPF Frequency", 90}});
    REQUIRE(rig.Write() == S_OK);
    CHECK(rig.SentIds() == row.ids);
    CHECK(rig.Flags() == row.flags);
  }
}

TEST_CASE("A write takes the mode's current values and keeps nothing of the write before") {
  QualcommRig rig(kWholeMode);
  const auto dsp = rig.Dsp();
  REQUIRE(dsp->WriteControls(rig.mode.Get()) == S_OK);

  REQUIRE(FindControl(rig.mode, L"TOVIMAR-Main Tech")->put_Value(4) == S_OK);
  REQUIRE(dsp->WriteControls(rig.mode.Get()) == S_OK);
  CHECK(rig.Flags() == 0x3D);

  const auto other = sim::Make<ForeignMode>();
  other->entries = {{L"TOVIMAR-Process Enable", 1}};
  rig.driver.traffic.clear();
  REQUIRE(dsp->WriteControls(other.Get()) == S_OK);
  CHECK(rig.SentIds() == Numbers{kControlId});
  CHECK(rig.Flags() == 0x01);
}

TEST_CASE("The control message carries the proof, the same each time, except in demo mode") {
  const std::pair<Controls, Bytes> cases[] = {{{{"Product Name", "Test"}}, ExpectedProof()},
                                              {{{"CONFIG-Demo", "0"}}, ExpectedProof()},
                                              {{{"CONFIG-Demo", "1"}}, Bytes(6)}};
  for (const auto& [properties, proof] : cases) {
    QualcommRig rig({{"Process Enable", 1}}, properties);
    const auto dsp = rig.Dsp();
    for (int write = 0; write < 2; ++write) {
      REQUIRE(dsp->WriteControls(rig.mode.Get()) == S_OK);
      CHECK(rig.driver.parameters.at(kControlId) == Bytes{1, 0} + proof);
    }
  }
}

TEST_CASE("Every header carries the form factor: the endpoint's, until the client sets another") {
  QualcommRig rig(kWholeMode);
  const auto checkCarries = [&](const ComPtr<IKVLAPOQCDSP>& dsp, uint32_t expected) {
    CHECK(Get(dsp, &IKVLAPOQCDSP::get_EndpointFormFactor) == expected);
    rig.driver.traffic.clear();
    REQUIRE(dsp->WriteControls(rig.mode.Get()) == S_OK);
    CHECK(rig.HeaderFields(4) == Numbers(6, expected));
  };

  SUBCASE("an endpoint that names none") { checkCarries(rig.Dsp(), 1); }
  SUBCASE("only headphones count as a headset") {
    const PROPERTYKEY key = {sim::ParseGuid(L"{1DA5D803-D492-4EDD-8C23-E0C0FFEE7F0E}"), 0};
    for (const ULONG kind : {Speakers, Headphones, Headset, DigitalAudioDisplayDevice}) {
      rig.device.store = {{key, kind}};
      checkCarries(rig.Dsp(), kind == Headphones ? 2 : 1);
    }
  }
  SUBCASE("a property store that does not open") {
    rig.machine.faults.FailCall(1);
    checkCarries(rig.Dsp(), 0);
  }
  SUBCASE("the client's choice") {
    const auto dsp = rig.Dsp();
    CHECK(dsp->put_EndpointFormFactor(KVL_TOVIMAR_BLUETOOTH) == S_OK);
    CHECK(dsp->put_EndpointFormFactor(KVL_TOVIMAR_DEVICE_COUNT) == E_INVALIDARG);
    CHECK(dsp->put_EndpointFormFactor(OutOfRange<_KVLTovimarDeviceType>(0xFFFFFFFF)) == E_INVALIDARG);
    CHECK(dsp->get_EndpointFormFactor(nullptr) == E_POINTER);
    checkCarries(dsp, 4);
  }
}

TEST_CASE("The object needs a device that opens, and takes the first") {
  Client client;
  const auto endpoint =
      client.Open(client.AddEndpoint(ConfigXml(ModeXml("Music", {{"TOVIMAR-Process Enable", "Enabled"}}))));
  CHECK(endpoint->GetQCDSPInterface(nullptr) == E_POINTER);

  sim::QualcommDriver busy(client.machine.faults), first(client.machine.faults),
      second(client.machine.faults);
  sim::DeviceBus bus(client.dll.module());
  CheckNoDspObject(endpoint);
  bus.Plug(busy, /*busy=*/true);
  CheckNoDspObject(endpoint);

  bus.Plug(first);
  bus.Plug(second);
  CHECK(Get(endpoint, &IKVLEndpointInfo::GetQCDSPInterface)->WriteControls(CurrentMode(endpoint).Get()) ==
        S_OK);
  CHECK(first.traffic.size() == 1);
  CHECK(second.traffic.empty());

  const std::pair<std::string, intptr_t (*)()> failures[] = {
      {"SetupDiGetClassDevsW", Return<-1>},
      {"SetupDiEnumDeviceInterfaces", Return<FALSE>},
      {"SetupDiGetDeviceInterfaceDetailW", Return<FALSE>},
      {"CreateFileW", Return<-1>}};
  for (const auto& failure : failures) {
    CAPTURE(failure.first);
    const sim::ImportHook hook(client.dll.module(), failure.first.c_str(), failure.second);
    CheckNoDspObject(endpoint);
  }
}

TEST_CASE("The object keeps its endpoint alive") {
  QualcommRig rig(kWholeMode);
  auto dsp = rig.Dsp();
  rig.mode.Reset();
  CHECK(rig.endpoint.Reset() == 1);
  dsp.Reset();
  CHECK(rig.dll.Call("DllCanUnloadNow") == S_OK);
}

TEST_CASE("An object from the class object has no channel") {
  QualcommRig rig(kWholeMode);
  const auto dsp = rig.dll.Create<IKVLAPOQCDSP>(CLSID_KVLAPOQCDSP);
  CHECK(Get(dsp, &IKVLAPOQCDSP::get_EndpointFormFactor) == KVL_TOVIMAR_RESERVED);
  CHECK(dsp->WriteControls(rig.mode.Get()) == E_FAIL);
  CHECK(rig.driver.traffic.empty());
}

TEST_CASE("Only controls with a name count, and without any nothing is sent") {
  QualcommRig rig({{"Unknown To The Library", 1}});
  const auto dsp = rig.Dsp();
  const auto mode = sim::Make<ForeignMode>();
  const long references = sim::liveReferences;

  CHECK(dsp->WriteControls(nullptr) == E_POINTER);
  CHECK(dsp->WriteControls(rig.mode.Get()) == E_FAIL);
  // Without a name, a value that cannot be read does not matter.
  mode->entries = {{L"", 1, E_FAIL}, {nullptr, 1, E_FAIL}};
  CHECK(dsp->WriteControls(mode.Get()) == E_FAIL);
  mode->enumeratorResult = E_ACCESSDENIED;
  CHECK(dsp->WriteControls(mode.Get()) == E_ACCESSDENIED);
  CHECK(rig.driver.traffic.empty());

  // Case matters, and of two controls with one name the later holds.
  mode->enumeratorResult = S_OK;
  mode->entries.insert(
      mode->entries.end(),
      {{L"TOVIMAR-Process Enable", 0}, {L"TOVIMAR-Process Enable", 1}, {L"tovimar-hard limiter enable", 1}});
  CHECK(dsp->WriteControls(mode.Get()) == S_OK);
  CHECK(rig.SentIds() == Numbers{kControlId});
  CHECK(rig.Flags() == 0x01);
  CHECK(sim::liveReferences == references);
}

TEST_CASE("Whichever outside call fails, the rest goes out, a lost message is reported and nothing leaks") {
  QualcommRig rig(kWholeMode);
  const long references = sim::liveReferences;
  const int handles = CountHandles();
  int lostMessages = 0;
  for (long n = 1; n == 1 || rig.machine.faults.Struck(); ++n) {
    CAPTURE(n);
    rig.driver.traffic.clear();
    rig.driver.parameters.clear();
    rig.machine.faults.FailCall(n);
    const HRESULT result = rig.Write();

    const bool lost = rig.driver.parameters.size() < kAllIds.size();
    lostMessages += lost;
    CHECK(result == (lost ? E_FAIL : S_OK));
    CHECK(rig.SentIds() == kAllIds);
    CHECK(sim::liveReferences == references);
    CHECK(CountHandles() == handles);
  }
  CHECK(lostMessages == 6);
}
