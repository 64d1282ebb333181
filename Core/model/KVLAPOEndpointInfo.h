#pragma once

#include "model/AudioDevices.h"
#include "model/KVLAPOGuidString.h"

class KVLPropertySet;

// The defaults of an endpoint's places. Both are empty when their known folder cannot be had.
std::wstring GetDataFolder();
std::wstring GetDefaultConfigFilePath();

// What is known of one audio endpoint. Registry paths are below HKEY_LOCAL_MACHINE.
struct KVLAPOEndpointFields {
  ComPtr<IMMDevice> device;
  KVLAPOGuidString endpointGuid;
  std::wstring deviceId;
  bool render = true;

  std::wstring displayName;
  std::wstring interfaceText;
  std::wstring deviceDescription;

  std::wstring settingsKeyPath;
  std::wstring dataFolder;
  std::wstring configFilePath;
  std::wstring makerText3;
  std::wstring makerText4;

  KVLAPOGuidString preMixEffect;
  KVLAPOGuidString streamEffect;
  KVLAPOGuidString modeEffect;
  KVLAPOGuidString endpointEffect;
  bool systemEffectsDisabled = false;
};

// An endpoint's description, read from its device and its registry keys. A copy carries the fields
// but not the working state of the load.
class KVLAPOEndpointInfo : public KVLAPOEndpointFields {
 public:
  KVLAPOEndpointInfo() = default;
  KVLAPOEndpointInfo(const KVLAPOEndpointInfo& other) : KVLAPOEndpointFields(other) {}
  KVLAPOEndpointInfo& operator=(const KVLAPOEndpointInfo& other);

  void Reset() { KVLAPOEndpointFields::operator=({}); }
  // Describes the given device; the result is that of Load.
  bool Attach(ComPtr<IMMDevice> newDevice, bool isRender);
  // Also makes sure that the settings key exists. True when one of the endpoint's keys was read.
  bool Load();

  static std::wstring GetPropertiesKeyPath(const KVLAPOGuidString& endpoint, bool isRender);
  static std::wstring GetFxPropertiesKeyPath(const KVLAPOGuidString& endpoint, bool isRender);

  // The sound card's eight-character subsystem id and the preset file that it selects; empty when
  // the device does not name one.
  const std::wstring& GetSubsystemId();
  std::wstring GetPresetFilePath();

 private:
  void ReadProperties(const KVLPropertySet& values, bool onlyEmptyFields);
  void ReadEffects(const KVLPropertySet& values);
  void ApplyDefaults();

  std::wstring alternateKeyPath_;
  std::wstring subsystemId_;
};
