#include "com/HeadsetDetection.h"

#include "model/KVLAPOEndpointInfo.h"
#include "platform/Registry.h"

namespace {

// The detectors look among the render endpoints, whichever way this one's audio flows.
std::wstring GetRenderPropertiesKeyPath(const KVLAPOGuidString& endpoint) {
  return KVLAPOEndpointInfo::GetPropertiesKeyPath(endpoint, /*isRender=*/true);
}

// Empty when the endpoint's key does not open.
std::optional<bool> HardwareIdHasVendor(const KVLAPOGuidString& endpoint, const wchar_t* vendor) {
  const UniqueKey properties = OpenMachineKey(GetRenderPropertiesKeyPath(endpoint));
  if (!properties) return std::nullopt;
  const auto id =
      QueryRegistryValue(properties.get(), L"{b3f8fa53-0004-438e-9003-51a46e139bfc},2", 512).AsText();
  return id && ToUpperCase(*id).find(vendor) != std::wstring::npos;
}

}  // namespace

std::optional<bool> HeadsetDetection::IsConnected(const KVLAPOGuidString& endpoint) {
  for (const auto detect : {&HeadsetDetection::DetectHeadsetVen14F1, &HeadsetDetection::DetectHeadsetVen111D,
                            &HeadsetDetection::DetectHeadsetVen10EC}) {
    if (const std::optional<bool> connected = (this->*detect)(endpoint)) return connected;
  }
  return std::nullopt;
}

std::optional<bool> HeadsetDetection::DetectHeadsetVen14F1(const KVLAPOGuidString& endpoint) {
  if (!ven14F1_.has_value()) ven14F1_ = HardwareIdHasVendor(endpoint, L"VEN_14F1");
  if (ven14F1_ != true) return std::nullopt;
  const UniqueKey properties = OpenMachineKey(GetRenderPropertiesKeyPath(endpoint));
  // A serialised VT_BOOL: the type in the first byte, the value in the ninth and tenth.
  const RegistryValue jack =
      QueryRegistryValue(properties.get(), L"{b3f8fa53-0004-438e-9003-51a46e139bfc},27", 128);
  if (jack.type != REG_BINARY || jack.data.size() < 10 || jack.data[0] != VT_BOOL) return std::nullopt;
  return jack.data[8] != 0xFF || jack.data[9] != 0xFF;
}

std::optional<bool> HeadsetDetection::DetectHeadsetVen111D(const KVLAPOGuidString& endpoint) {
  if (!ven111D_.has_value()) ven111D_ = HardwareIdHasVendor(endpoint, L"VEN_111D");
  if (ven111D_ != true) return std::nullopt;
  const auto state = QueryRegistryValue(OpenMachineKey(L"Software\\IDT\\State").get(), L"HP").AsDword();
  return state ? std::optional(*state != 0) : std::nullopt;
}

std::optional<bool> HeadsetDetection::DetectHeadsetVen10EC(const KVLAPOGuidString& endpoint) {
  // Unlike the others, this rule gets one try at the endpoint's key.
  if (!ven10EC_.has_value()) ven10EC_ = HardwareIdHasVendor(endpoint, L"VEN_10EC").value_or(false);
  if (ven10EC_ != true) return std::nullopt;
  const UniqueKey effects =
      OpenMachineKey(KVLAPOEndpointInfo::GetFxPropertiesKeyPath(endpoint, /*isRender=*/true));
  const auto isSet = [&](const wchar_t* name) {
    return QueryRegistryValue(effects.get(), name).AsDword().value_or(0) != 0;
  };
  return isSet(L"{3BA0CD54-830F-4551-A6EB-F3EAB68E3700},1") ||
         isSet(L"{3BA0CD54-830F-4551-A6EB-F3EAB68E3700},4");
}
