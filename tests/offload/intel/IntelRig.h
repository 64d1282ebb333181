#pragma once

#include "sim/BroadwellDriver.h"
#include "sim/Topology.h"
#include "tests/offload/intel/Layouts.h"
#include "tests/support/Client.h"

inline constexpr HRESULT kDriverError = static_cast<HRESULT>(0x80070015);

// A VARIANT argument.
struct Variant : VARIANT {
  Variant(int number) : VARIANT{} { vt = VT_I4, lVal = number; }
  Variant(int64_t number) : VARIANT{} { vt = VT_I8, llVal = number; }
  Variant(float number) : VARIANT{} { vt = VT_R4, fltVal = number; }
  // A null text makes a null BSTR.
  Variant(const char* text);
  Variant(const Variant& other) : VARIANT{} { VariantCopy(this, const_cast<Variant*>(&other)); }
  ~Variant() { VariantClear(this); }
};

// A client on a machine with one endpoint and, if asked for, an Intel DSP with an object bound to it.
// Control and property names are given without "ORVO-"; a leading "=" keeps a name as it is.
struct IntelRig : Client {
  enum Dsp { kNone, kBroadwell, kSkylake };

  explicit IntelRig(Dsp kind);

  ComPtr<IQMXAPOIntelDSP4> Create() const { return dll.Create<IQMXAPOIntelDSP4>(CLSID_QMXAPOIntelDSP); }

  // Makes one client call, and leaves what it did in `traffic`, `printed` and `signalled`.
  HRESULT Run(const std::function<HRESULT()>& call);

  // A mode of a new endpoint, on a system whose processing library is in the given folder.
  ComPtr<IKVLOperatingMode> MakeMode(const Controls& controls, const wchar_t* libraryFolder = L"");
  // The technology name may hold zeros; none gives a null BSTR.
  HRESULT Write(const Controls& controls, const std::optional<std::wstring>& techName = std::nullopt,
                LONG setDefault = 0);
  HRESULT Process(const Controls& controls, LONG setDefault = 0);
  HRESULT ProcessXml(const std::string& xml, LONG setDefault = 0);
  HRESULT Put(const std::string& name, const Variant& value, LONG setDefault = 0);
  // The value stays empty unless the DLL writes it.
  std::pair<HRESULT, std::optional<LONG>> Read(const std::string& name, LONG setDefault = 0);

  // What the driver holds. A Skylake block goes by the last byte of its id.
  Blocks Stored() const;
  void Store(const Blocks& blocks);
  // Makes the Skylake driver fail the transfers that show as these words in `traffic`.
  void Refuse(const std::string& transfers);

  // A word for each transfer: W or R and a Broadwell parameter, a Skylake block in hexadecimal or S for the
  // module status; otherwise the request's name. A star marks the default set.
  std::string traffic;
  std::string printed;
  bool signalled = false;
  std::wstring errorText;

  sim::BroadwellDriver broadwell{machine.faults};
  sim::DeviceBus bus{dll.module()};
  // The change event has one name on the whole machine, so tests that run side by side get stand-ins.
  sim::ImportHook eventHook;
  static inline UniqueHandle changeEvent;
  sim::Device& device;
  std::shared_ptr<sim::SkylakeDriver> skylake;
  ComPtr<IQMXAPOIntelDSP4> dsp;
};

// The traffic with every transfer going to the default set.
std::string Starred(const std::string& traffic);
