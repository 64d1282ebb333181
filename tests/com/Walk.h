#pragma once

#include <vector>

#include "tests/support/Client.h"

// All that an enumerator has left. It must end with S_FALSE, and stay at its end.
template <class Item, class Enumerator>
std::vector<ComPtr<Item>> Drain(const ComPtr<Enumerator>& enumerator) {
  std::vector<ComPtr<Item>> items;
  ComPtr<Item> item;
  while (enumerator->Next(&item) == S_OK) items.push_back(item);
  REQUIRE(enumerator->Next(&item) == S_FALSE);
  return items;
}

// What a text getter gives for each of them, as "first;second;".
template <class Item, class Enumerator>
std::wstring Join(const ComPtr<Enumerator>& enumerator, HRESULT (Item::*getter)(BSTR*)) {
  std::wstring texts;
  for (const ComPtr<Item>& item : Drain<Item>(enumerator)) texts += Get(item, getter) + L";";
  return texts;
}

inline std::vector<ComPtr<IKVLOperatingMode>> ModesOf(const ComPtr<IKVLEndpointInfo>& endpoint) {
  return Drain<IKVLOperatingMode>(Get(endpoint, &IKVLEndpointInfo::GetOpModeEnumerator));
}

inline LONG ValueOf(const ComPtr<IKVLAPOControl>& control) {
  return Get(control, &IKVLAPOControl::get_Value);
}
