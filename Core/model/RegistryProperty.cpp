#include "model/RegistryProperty.h"

#include <array>

#include "platform/Registry.h"

bool WriteRegistryValue(HKEY key, const KVLProperty& property) {
  const auto write = [&](DWORD type, const auto& data) {
    return SetRegistryValue(key, property.name.c_str(), type, std::as_bytes(std::span(data))) ==
           ERROR_SUCCESS;
  };
  if (const auto number = PropertyValueToInteger(property.value))
    return write(REG_DWORD, std::array{*number});
  if (const auto* bytes = boost::any_cast<KVLByteVector>(&property.value)) return write(REG_BINARY, *bytes);
  if (const auto* bytes = boost::any_cast<KVLUnsignedByteVector>(&property.value))
    return write(REG_BINARY, *bytes);
  std::wstring text;
  return PropertyValueToWideText(property.value, text) &&
         SetRegistryText(key, property.name.c_str(), text.c_str()) == ERROR_SUCCESS;
}

bool ReadRegistryValue(HKEY key, KVLProperty& property) {
  const RegistryValue stored = QueryRegistryValue(key, property.name.c_str());
  if (const auto number = stored.AsDword()) {
    property.value = static_cast<long>(*number);
  } else if (stored.type == REG_BINARY) {
    property.value = KVLByteVector(stored.data.begin(), stored.data.end());
  } else if (const auto text = stored.AsText()) {
    property.value = *text;
  } else if (const auto first = stored.AsFirstOfList()) {
    property.value = *first;
  } else {
    return false;
  }
  return true;
}
