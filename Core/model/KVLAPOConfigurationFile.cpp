#include "model/KVLAPOConfigurationFile.h"

#include <tinyxml2.h>

#include "model/Text.h"
#include "platform/CriticalSection.h"

namespace {

// The documents that have been parsed, by their exact paths. tinyxml2 writes into a document when a
// text is first read, so the lock covers reading one, too.
struct ConfigurationDocumentCache {
  CriticalSection lock;
  std::map<std::wstring, std::unique_ptr<tinyxml2::XMLDocument>> documents;

  // Null when the file cannot be parsed; it is then tried again next time.
  const tinyxml2::XMLDocument* Get(const std::wstring& path) {
    if (const auto found = documents.find(path); found != documents.end()) return found->second.get();
    auto document = std::make_unique<tinyxml2::XMLDocument>(/*processEntities=*/true);
    if (document->LoadFile(ToNarrowString(path).c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
    return (documents[path] = std::move(document)).get();
  }
} documentCache;

}  // namespace

auto KVLAPOConfigurationFile::Load(const std::wstring& path, KVLAPOEndpointConfig kind, APOLocation location)
    -> LoadResult {
  kind_ = kind;
  productName_.clear();
  properties_.Clear();
  modes_.clear();

  const std::lock_guard guard(documentCache.lock);
  const tinyxml2::XMLDocument* document = documentCache.Get(path);
  const tinyxml2::XMLElement* root = document ? document->FirstChildElement() : nullptr;
  if (!root || std::string_view(root->Name()) != "kvl_configuration") return kUnusableFile;

  const LoadResult result = ReadRoot(*root, location);
  if (result == kLoaded && !defaultKey_.ReadFromList(properties_) && !modes_.empty()) {
    defaultKey_ = modes_.front()->GetKey();
  }
  return result;
}

auto KVLAPOConfigurationFile::ReadRoot(const tinyxml2::XMLElement& root, APOLocation location) -> LoadResult {
  constexpr size_t kUsualModeCount = 20;
  modes_.reserve(kUsualModeCount);
  LoadResult result = kUnusableFile;
  for (const auto* element = root.FirstChildElement(); element; element = element->NextSiblingElement()) {
    const std::string_view name = element->Name();
    if (name == "properties") {
      properties_ = ParseProperties(*element);
      result = element->NoChildren() ? kEmptyProperties : kLoaded;
      if (const KVLQTVValue* product = properties_.Find("Product Name"))
        productName_ = product->GetValueWideText();
    } else if (name == "operating_mode" && Admits(*element)) {
      auto mode = std::make_shared<const KVLAPOOperatingMode>(ParseOperatingMode(*element, location));
      if (mode->GetKey().IsValid()) {
        modes_.push_back(std::move(mode));
      } else {
        result = kInvalidMode;
      }
    }
  }
  return result;
}

bool KVLAPOConfigurationFile::Admits(const tinyxml2::XMLElement& mode) const {
  const std::string_view selector = GetAttribute(mode, "selector");
  return (selector.empty() && kind_ == kKVLAPO_EPCfg_None) ||
         (selector == "dsp" && kind_ == kKVLAPO_EPCfg_DSP);
}

bool KVLAPOConfigurationFile::FindOperatingMode(const KVLAPOOperatingModeKey& key,
                                                KVLAPOOperatingMode& mode) const {
  int matches = 0;
  for (const auto& candidate : modes_) {
    if (candidate->GetKey() == key) {
      mode = *candidate;
      ++matches;
    }
  }
  return matches == 1;
}

bool KVLAPOConfigurationFile::FindOperatingModeForSpeaker(const KVLAPOOperatingModeKey& key,
                                                          KVLAPOOperatingMode& mode) const {
  const KVLAPOOperatingMode* exact = nullptr;
  int autoMicMatches = 0;
  for (const auto& candidate : modes_) {
    if (candidate->GetKey() == key) {
      exact = candidate.get();
    } else if (candidate->IsAutoMic() && candidate->GetKey().GetSpeakerType() == key.GetSpeakerType()) {
      mode = *candidate;
      ++autoMicMatches;
    }
  }
  if (autoMicMatches > 0 || !exact) return autoMicMatches == 1;
  mode = *exact;
  return true;
}
