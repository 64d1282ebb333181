#include "model/ConfigurationElements.h"

#include <tinyxml2.h>

#include "model/ControlPrefix.h"
#include "model/Text.h"

using tinyxml2::XMLElement;

namespace {

// The element's last text node; comments and other children do not count.
std::string GetText(const XMLElement& element) {
  for (const auto* node = element.LastChild(); node; node = node->PreviousSibling()) {
    if (node->ToText()) return node->Value();
  }
  return {};
}

// A control without a name or a text is skipped.
void ReadControl(const XMLElement& element, KVLQTVValueList& list) {
  std::string name(GetAttribute(element, "name"));
  std::string text = GetText(element);
  MapControlPrefix(name);
  MapControlPrefix(text);
  if (!name.empty() && !text.empty()) list.Set({std::move(name), std::move(text)});
}

template <class Visitor>
void ForEachChild(const XMLElement& parent, const char* name, Visitor visit) {
  for (const auto* child = parent.FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
    visit(*child);
  }
}

uint32_t ParseChannelLayout(std::string_view piece) {
  static constexpr std::pair<std::string_view, uint32_t> kLayouts[] = {
      {"Mono", kLayoutMono},
      {"Stereo", kLayoutStereo},
      {"5.1 Surround", kLayoutSurround51},
      {"7.1 Surround", kLayoutSurround71},
      {"Any", kLayoutAny},
  };
  for (const auto& [word, mask] : kLayouts) {
    if (piece.find(word) != piece.npos) return mask;
  }
  return 0;
}

uint32_t ParseChannelLayoutList(std::string_view list) {
  uint32_t mask = 0;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find_first_of(";,", start), list.size());
    mask |= ParseChannelLayout(list.substr(start, end - start));
    start = end + 1;
  }
  return mask;
}

KVLAPOChain ParseChain(const XMLElement& element) {
  KVLAPOChain chain;
  chain.render = GetAttribute(element, "type") != "capture";
  if (const auto input = GetAttribute(element, "input"); !input.empty()) {
    chain.inputMask = ParseChannelLayoutList(input);
  }
  if (const auto output = GetAttribute(element, "output"); !output.empty()) {
    chain.outputMask = ParseChannelLayoutList(output);
  }
  ForEachChild(element, "process", [&](const XMLElement& process) {
    const auto text = [&](const char* name) { return std::string(GetAttribute(process, name)); };
    if (!text("tech_id").empty())
      chain.processes.push_back({text("tech_id"), text("instance_id"), text("hook")});
  });
  ForEachChild(element, "control", [&](const XMLElement& control) { ReadControl(control, chain.controls); });
  return chain;
}

KVLAPOChainDefinition ParseChains(const XMLElement& mode, APOLocation location) {
  const bool positioned = location != APOLocation::PreBlue;
  KVLAPOChainDefinition definition;
  ForEachChild(mode, positioned ? "chain_v2" : "chain", [&](const XMLElement& element) {
    if (positioned && ToWideString(GetAttribute(element, "position")) != GetAPOLocationName(location)) return;
    KVLAPOChain chain = ParseChain(element);
    if (!chain.processes.empty()) definition.chains.push_back(std::move(chain));
  });
  return definition;
}

}  // namespace

const wchar_t* GetAPOLocationName(APOLocation location) {
  static constexpr const wchar_t* kNames[] = {L"PreBlue", L"SFX", L"MFX", L"EFX"};
  const auto index = static_cast<uint32_t>(location);
  return index < std::size(kNames) ? kNames[index] : L"Invalid APO location!";
}

std::string_view GetAttribute(const XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : "";
}

KVLQTVValueList ParseProperties(const XMLElement& element) {
  KVLQTVValueList properties;
  ForEachChild(element, "control", [&](const XMLElement& control) { ReadControl(control, properties); });
  return properties;
}

KVLAPOOperatingMode ParseOperatingMode(const XMLElement& element, APOLocation location) {
  KVLQTVValueList publicControls;
  KVLQTVValueList privateControls;
  ForEachChild(element, "control", [&](const XMLElement& control) {
    ReadControl(control, GetAttribute(control, "public") == "true" ? publicControls : privateControls);
  });
  return {std::move(publicControls), std::move(privateControls), ParseChains(element, location),
          GetAttribute(element, "auto_mic") == "true"};
}
