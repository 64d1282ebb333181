#include "tests/com/Walk.h"

using namespace std::string_literals;

namespace {

struct Properties : Client {
  ComPtr<IKVLAPOConfigEnumerator> properties =
      Get(Open(AddEndpoint(ConfigXml("", {{"HLVSND-Z", "1"}, {"Name", "Caf\xE9"}, {"name", "second"}}))),
          &IKVLEndpointInfo::get_config_enum);
  ComPtr<IKVLAPOConfigProperty> property;
};

}  // namespace

TEST_CASE_FIXTURE(Properties, "properties are listed in the order of their names") {
  CHECK(properties->Next(nullptr) == E_POINTER);
  CHECK(Join(properties, &IKVLAPOConfigProperty::get_Key) == L"Name;ORVO-Z;name;"s);
}

TEST_CASE_FIXTURE(Properties, "the first property whose key matches in any case is found") {
  CHECK(properties->get_ConfigProperty(nullptr, &property) == E_POINTER);
  CHECK(properties->get_ConfigProperty(Bstr(L"name"), nullptr) == E_POINTER);
  CHECK(properties->get_ConfigProperty(Bstr(L"nam"), nullptr) == E_INVALIDARG);
  for (const std::wstring& key : {L"name\0zz"s, L"NAME\0"s}) {
    CHECK(properties->get_ConfigProperty(Bstr(key), &property) == E_INVALIDARG);
    CHECK(property == nullptr);
  }
  REQUIRE(properties->get_ConfigProperty(Bstr(L"name"), &property) == S_OK);
  CHECK(Drain<IKVLAPOConfigProperty>(properties).size() == 3);

  properties = nullptr;
  CHECK(Get(property, &IKVLAPOConfigProperty::get_Value) == L"Caf\xE9"s);
  CHECK(property->get_Key(nullptr) == E_POINTER);
  CHECK(property->get_Value(nullptr) == E_POINTER);
}

TEST_CASE_FIXTURE(Client, "an enumerator or a property that is created directly is empty") {
  const auto properties = dll.Create<IKVLAPOConfigEnumerator>(CLSID_KVLAPOConfigEnumerator);
  ComPtr<IKVLAPOConfigProperty> property;
  CHECK(properties->Next(&property) == S_FALSE);
  CHECK(properties->get_ConfigProperty(Bstr(L""), &property) == E_INVALIDARG);

  property = dll.Create<IKVLAPOConfigProperty>(CLSID_KVLAPOConfigProperty);
  CHECK(Get(property, &IKVLAPOConfigProperty::get_Key) == L""s);
  CHECK(Get(property, &IKVLAPOConfigProperty::get_Value) == L""s);
}
