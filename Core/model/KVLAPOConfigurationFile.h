#pragma once

#include <memory>

#include "KVL_Ostrel_Controller.h"
#include "model/ConfigurationElements.h"

// An endpoint's XML configuration: its properties, its operating modes and its default mode.
// A file is parsed once and then kept for as long as the DLL is loaded; later edits are not seen.
class KVLAPOConfigurationFile {
 public:
  using Modes = std::vector<std::shared_ptr<const KVLAPOOperatingMode>>;

  // The last "properties" element or invalid mode of the file decides the result.
  enum LoadResult : int32_t { kLoaded = 0, kEmptyProperties = 2, kInvalidMode = 3, kUnusableFile = 6 };

  // `kind` selects the plain or the "dsp" modes. After a failure the object holds what was read,
  // and the default key that it had before.
  LoadResult Load(const std::wstring& path, KVLAPOEndpointConfig kind, APOLocation location);

  const Modes& GetOperatingModes() const { return modes_; }
  const KVLAPOOperatingModeKey& GetDefaultKey() const { return defaultKey_; }
  const KVLQTVValueList& GetProperties() const { return properties_; }
  const std::wstring& GetProductName() const { return productName_; }
  KVLAPOEndpointConfig GetEndpointConfig() const { return kind_; }

  // True when exactly one mode has the key.
  bool FindOperatingMode(const KVLAPOOperatingModeKey& key, KVLAPOOperatingMode& mode) const;
  // Prefers another mode with the auto-mic flag and the key's speaker type; fails when there are several.
  bool FindOperatingModeForSpeaker(const KVLAPOOperatingModeKey& key, KVLAPOOperatingMode& mode) const;

 private:
  LoadResult ReadRoot(const tinyxml2::XMLElement& root, APOLocation location);
  bool Admits(const tinyxml2::XMLElement& mode) const;

  KVLQTVValueList properties_;
  std::wstring productName_;
  Modes modes_;
  KVLAPOOperatingModeKey defaultKey_;
  KVLAPOEndpointConfig kind_ = kKVLAPO_EPCfg_None;
};
