#include "com/ClassTable.h"

#include <type_traits>

#include "com/CKVLAPOCOMControl.h"
#include "com/CKVLAPOConfigEnumerator.h"
#include "com/CKVLAPOConfigProperty.h"
#include "com/CKVLAPOSystem.h"
#include "offload/intel/CQMXAPOIntelDSP.h"
#include "offload/qualcomm/CKVLAPOQCDSP.h"

namespace {

// Constant-initialised, so handing one out needs no lock.
template <class Class>
constinit ClassFactory classObject(ComObject<Class>::CreateInstance);
// Nothing destroys one, so a host may still release it while the process exits after the DLL's detach.
static_assert(std::is_trivially_destructible_v<ClassFactory>);

constexpr wchar_t kApartment[] = L"Apartment";
constexpr wchar_t kBoth[] = L"Both";

constexpr ClassEntry kClasses[] = {
    {CLSID_KVLCOMEndpointInfo, L"KVLCOMEndpointInfo", kApartment, nullptr, /*programmable=*/true},
    {CLSID_AnalysisData, L"AnalysisData", kApartment, nullptr},
    {CLSID_QMXAPOIntelDSP, L"QMXAPOIntelDSP", kApartment, &classObject<CQMXAPOIntelDSP>},
    {CLSID_KVLAPOCOMControl, L"KVLAPOCOMControl", kApartment, &classObject<CKVLAPOCOMControl>},
    {CLSID_KVLOperatingMode, L"KVLOperatingMode", kApartment, nullptr},
    {CLSID_KVLAPOSystem, L"KVLAPOSystem", kBoth, &classObject<CKVLAPOSystem>},
    {CLSID_KVLAPOConfigProperty, L"KVLAPOConfigProperty", kBoth, &classObject<CKVLAPOConfigProperty>},
    {CLSID_KVLAPOConfigEnumerator, L"KVLAPOConfigEnumerator", kBoth, &classObject<CKVLAPOConfigEnumerator>},
    {CLSID_KVLAPOControlEnumerator, L"KVLAPOControlEnumerator", kApartment, nullptr},
    {CLSID_KVLAPOOpModeEnumerator, L"KVLAPOOpModeEnumerator", kApartment, nullptr},
    {CLSID_KVLAPOQCDSP, L"KVLAPOQCDSP", kApartment, &classObject<CKVLAPOQCDSP>},
};

}  // namespace

std::span<const ClassEntry> GetClassTable() { return kClasses; }
