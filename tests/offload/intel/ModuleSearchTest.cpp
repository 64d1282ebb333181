// The search for the Skylake module through the device topology.

#include "tests/offload/intel/IntelRig.h"

namespace {

using sim::Filter;
using sim::Part;
using Driver = sim::SkylakeDriver;
using Pins = std::vector<uint32_t>;

// endpoint <- [codec: jack <- output selector <- input selector <- input] <- [wave: bridge <- mixer <- pins]
struct ChainRig : IntelRig {
  // Asks for no DSP, because the rig wires its own topology and driver. The driver is also put
  // into `skylake`, so that Run records its traffic.
  ChainRig() : IntelRig(kNone) {
    sim::Connect(machine, device, jack);
    input.peer = &bridge;
    wave.AddPart(Part::kSoftwarePin, 1);  // leads elsewhere
    wave.driver = skylake = std::make_shared<Driver>();
    // Pin 1 offers the right module but feeds nothing on the way to the jack, so a search that
    // strayed there would show. On pin 5 the module sits between two others.
    skylake->pins[1].modules = {Driver::Module::Ours()};
    skylake->pins[5].modules = {Driver::Module::Other(), Driver::Module::Ours(1), Driver::Module::Other()};
  }

  HRESULT Bind(const std::wstring& id) {
    return Run([&] { return dsp->put_dspDeviceId(Bstr(id)); });
  }
  HRESULT Bind() { return Bind(device.id); }

  // Keeps order and repeats, and covers the last Run only, since that clears the log.
  Pins Asked(uint32_t property) const {
    Pins pins;
    for (const Driver::Call& call : skylake->traffic) {
      if (call.property == property) pins.push_back(call.pin);
    }
    return pins;
  }

  // The parts are declared from the source towards the jack, because each one names those that
  // feed it and members are initialised in the order of their declaration.
  Filter& codec = Filter::Add(machine);
  Part& input = codec.AddPart(Part::kBridgePin, 7);
  Part& mux = codec.AddPart(Part::kInputSelector, 1, {&input});
  Part& demux = codec.AddPart(Part::kOutputSelector, 2, {&mux});
  Part& jack = codec.AddPart(Part::kBridgePin, 8, {&demux});

  Filter& wave = Filter::Add(machine);
  // The pins are listed as 2, 5, 4, 3, so trying them in ascending order cannot come about by
  // following the list.
  Part& mixer = wave.AddPart(Part::kSubunit, 0,
                             {&wave.AddPart(Part::kSoftwarePin, 2), &wave.AddPart(Part::kSoftwarePin, 5),
                              &wave.AddPart(Part::kSoftwarePin, 4), &wave.AddPart(Part::kSoftwarePin, 3)});
  Part& bridge = wave.AddPart(Part::kBridgePin, 6, {&mixer});
};

}  // namespace

TEST_CASE("The audio-engine descriptors name the pins, and the selectors on the way are switched") {
  ChainRig rig;
  rig.codec.offloadPins[7] = 9;
  rig.wave.offloadPins[2] = 5;
  REQUIRE(rig.Bind() == S_OK);
  // Pins 2, 3 and 4 are not even asked for their version.
  CHECK(rig.Asked(Driver::kVersion) == Pins{5});
  // Each selector must point at the next part towards the jack.
  CHECK(rig.demux.selection == rig.jack.localId);
  CHECK(rig.mux.selection == rig.demux.localId);
  // The driver takes these only with the right pin, module type and GUID.
  CHECK(rig.skylake->events.size() == 1);
  CHECK(rig.Process(kSkylakeLayout.ToControls()) == S_OK);
}

TEST_CASE("When a descriptor is missing, the pins on the signal path are tried in ascending order") {
  ChainRig rig;
  // Pin 3 has the module but another major version, so it is asked for its version and never for
  // its modules.
  rig.skylake->pins[3] = {{Driver::Module::Ours()}, /*majorVersion=*/2};
  rig.skylake->pins[4].modules = {Driver::Module::Other()};
  REQUIRE(rig.Bind() == S_OK);
  CHECK(rig.Asked(Driver::kVersion) == Pins{2, 3, 4, 5});
  // Each list takes two requests, the first for its size and the second for its contents.
  CHECK(rig.Asked(Driver::kModules) == Pins{4, 4, 5, 5});
  CHECK(rig.Asked(Driver::kRegister) == Pins{5});
}

TEST_CASE("Endpoints are matched by the start of their ids, without case, until one has the module") {
  ChainRig rig;
  sim::Device& second = rig.machine.AddEndpoint(L"Second", L"");
  const auto secondDriver = sim::AddSkylakeDsp(rig.machine, second);
  CHECK(rig.Bind(L"{0.0.0.00000000}.{5E1FA0DE") == S_OK);
  CHECK(secondDriver->traffic.empty());
  // Without the module on pin 5 the first endpoint fails, and the same prefix now leads on to the
  // second.
  rig.skylake->pins.erase(5);
  CHECK(rig.Bind(L"{0.0.0.00000000}.{5E1FA0DE") == S_OK);
  CHECK(secondDriver->events.size() == 1);

  CHECK(rig.Bind() == E_FAIL);
  // The given id must be the start of the endpoint's id, not the other way round, so one character
  // too many matches nothing.
  CHECK(rig.Bind(second.id + L"0") == E_FAIL);
  second.state = DEVICE_STATE_UNPLUGGED;
  CHECK(rig.Bind(second.id) == E_FAIL);
}

TEST_CASE("A branch that fails is passed over, but one that ends gives up the endpoint") {
  ChainRig rig;
  Part& source = rig.codec.AddPart(Part::kSubunit, 10);
  Part& branch = rig.codec.AddPart(Part::kSubunit, 11, {&source});
  // The new branch comes before the working one, so the search meets it first.
  sim::Connect(rig.machine, rig.device, rig.codec.AddPart(Part::kBridgePin, 12, {&branch, &rig.demux}));
  CHECK(rig.Bind() == E_FAIL);
  // The same branch now fails instead of ending, and the search goes on to the selectors.
  source.broken = true;
  CHECK(rig.Bind() == S_OK);
  rig.input.peer = nullptr;
  CHECK(rig.Bind() == E_FAIL);
}

TEST_CASE("A topology that leads in a circle gives up its endpoint, and the next one is still searched") {
  ChainRig rig;
  // Both inputs lead back, so the number of paths doubles with every round and a search without a
  // bound would not finish.
  SUBCASE("among subunits") { rig.mux.incoming = {&rig.demux, &rig.demux}; }
  SUBCASE("among filters") { rig.input.peer = &rig.jack; }
  CHECK(rig.Bind() == E_FAIL);

  const auto nextDriver = sim::AddSkylakeDsp(rig.machine, rig.machine.AddEndpoint(L"Second", L""));
  // An empty id is the start of every id, so both endpoints are candidates.
  CHECK(rig.Bind(L"") == S_OK);
  CHECK(nextDriver->events.size() == 1);
  CHECK(rig.skylake->traffic.empty());
}

TEST_CASE("A module list is read no further than the bytes that came") {
  ChainRig rig;
  // Changes the replies about modules only, then binds afresh, so each case starts a new search.
  const auto lie = [&](std::function<void(Bytes&, ULONG&)> change) {
    rig.skylake->tamper = [=](const Driver::Call& call, Bytes& list, ULONG& returned) {
      if (call.property == Driver::kModules) change(list, returned);
    };
    return rig.Bind();
  };
  // The list has a head of 8 bytes and entries of 148. The module is the second entry, so 304
  // bytes just reach its end; with 303 it is incomplete and must not be used.
  CHECK(lie([](Bytes&, ULONG& returned) { returned = 8 + 2 * 148; }) == S_OK);
  CHECK(lie([](Bytes&, ULONG& returned) { returned = 8 + 2 * 148 - 1; }) == E_FAIL);
  CHECK(lie([](Bytes&, ULONG& returned) { returned = 7; }) == E_FAIL);
  // The head now counts one entry, which hides the second even though its bytes came.
  CHECK(lie([](Bytes& list, ULONG&) { sim::Write<uint32_t>(list, 4, 1); }) == E_FAIL);
  // Room for one entry is asked for; then far more are said to have come.
  int replies = 0;
  CHECK(lie([&](Bytes& list, ULONG& returned) {
          returned = replies++ == 0 ? 8 + 148 : 1 << 30;
          sim::Write<uint32_t>(list, 4, UINT32_MAX);
        }) == E_FAIL);

  // Fills two neighbouring texts of 64 characters without leaving a terminating zero, so each must
  // end at its own length.
  REQUIRE(lie([](Bytes& list, ULONG&) { std::fill_n(&list[8 + 148 + 20], 128, 'x'); }) == S_OK);
  UniqueBstr name, version;
  REQUIRE(rig.Run([&] { return rig.dsp->GetModuleInfo(name.put(), version.put()); }) == S_OK);
  CHECK(name.get() == std::wstring(64, 'x'));
  CHECK(version.get() == std::wstring(64, 'x'));
}

TEST_CASE("A module list too large to hold costs only its pin") {
  ChainRig rig;
  rig.skylake->pins[4].modules = {Driver::Module::Other()};
  // Pin 4 answers the question for the size, which comes first, with a size that cannot be allocated.
  rig.skylake->tamper = [asked = 0](const Driver::Call& call, Bytes&, ULONG& returned) mutable {
    if (call.property == Driver::kModules && call.pin == 4 && asked++ == 0) returned = UINT32_MAX;
  };
  // However much memory the machine has, this much is not to be had. The DLL and this program share the
  // runtime's heap.
  void* (*refuseHuge)(size_t) = [](size_t size) { return size >= UINT32_MAX ? nullptr : std::malloc(size); };
  const sim::ImportHook hook(rig.dll.module(), "malloc", refuseHuge);

  REQUIRE(rig.Bind() == S_OK);
  // Pin 4 is asked for the size alone, as no buffer could be had for its contents; pin 5 gets both
  // requests.
  CHECK(rig.Asked(Driver::kModules) == Pins{4, 5, 5});
}

TEST_CASE("Whichever call of the search fails, all that it touched is released") {
  ChainRig rig;
  const long references = sim::liveReferences;
  long failures = 0;
  // Fails the first call, then the second and so on. The loop ends once the number exceeds the
  // calls that a bind makes, so the fault no longer strikes.
  for (long call = 1;; ++call) {
    CAPTURE(call);
    rig.machine.faults.FailCall(call);
    const HRESULT result = rig.Bind();
    if (!rig.machine.faults.Struck()) break;
    rig.machine.faults.FailCall(0);
    // Some calls are not needed for the module to be found.
    CHECK((result == S_OK || result == E_FAIL));
    // A search that fails must not leave an event registered.
    CHECK(rig.skylake->events.size() == (result == S_OK));
    failures += result == E_FAIL;
    // An id that matches nothing drops the binding, so the count of references must be back at its
    // start whether the search succeeded or not.
    CHECK(rig.Bind(L"elsewhere") == E_FAIL);
    CHECK(sim::liveReferences == references);
  }
  // Guards the loop itself: were the faults to miss the search, it would end early and prove
  // nothing.
  CHECK(failures > 30);
}
