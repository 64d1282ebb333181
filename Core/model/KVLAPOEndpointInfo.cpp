#include "model/KVLAPOEndpointInfo.h"

#include <knownfolders.h>
#include <shlwapi.h>

#include "model/KVLPropertySetRegistry.h"
#include "model/Paths.h"
#include "platform/Registry.h"

namespace {

std::wstring BelowKnownFolder(const KNOWNFOLDERID& folder, const wchar_t* rest) {
  const std::wstring path = GetKnownFolderPath(folder);
  return path.empty() ? path : path + rest;
}

std::wstring PrependSettingsRoot(const std::wstring& text) { return L"Software\\KVL Labs\\APO" + text; }

std::wstring ExtractSubsystemId(const std::wstring& text, size_t position) {
  return text.substr(position, 8);
}

std::wstring GetEndpointKeyPath(const KVLAPOGuidString& endpoint, bool render) {
  return std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\") +
         (render ? L"Render\\" : L"Capture\\") + endpoint.text;
}

// The audio engine's library finds the processing library through this value. One that holds any
// well-formed path is somebody's choice and stays, and so does one that the registry would not let us
// read: it may well hold such a path.
void PrepareSettingsKey(const std::wstring& path) {
  constexpr wchar_t kValueName[] = L"KvlApoTechDllPath";
  constexpr UINT kPathCapacity = MAX_PATH + 1;
  const UniqueKey key = CreateMachineKey(path, KEY_READ | KEY_WRITE);
  if (!key) return;
  const RegistryValue stored = QueryRegistryValue(key.get(), kValueName, kPathCapacity * sizeof(wchar_t));
  if (stored.AsText() || (stored.readFailed && !stored.tooLong)) return;
  wchar_t folder[kPathCapacity];
  const UINT length = GetSystemDirectoryW(folder, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return;
  SetRegistryText(key.get(), kValueName, (std::wstring(folder) + L"\\" + GetTechLibraryName()).c_str());
}

}  // namespace

std::wstring GetDataFolder() { return BelowKnownFolder(FOLDERID_ProgramData, L"KVL Labs\\APO"); }

std::wstring GetDefaultConfigFilePath() {
  return BelowKnownFolder(FOLDERID_ProgramFiles, L"KVL Labs\\APO\\kvl_apo_config.xml");
}

KVLAPOEndpointInfo& KVLAPOEndpointInfo::operator=(const KVLAPOEndpointInfo& other) {
  KVLAPOEndpointFields::operator=(other);
  return *this;
}

std::wstring KVLAPOEndpointInfo::GetPropertiesKeyPath(const KVLAPOGuidString& endpoint, bool isRender) {
  return GetEndpointKeyPath(endpoint, isRender) + L"\\Properties";
}

std::wstring KVLAPOEndpointInfo::GetFxPropertiesKeyPath(const KVLAPOGuidString& endpoint, bool isRender) {
  return GetEndpointKeyPath(endpoint, isRender) + L"\\FxProperties";
}

bool KVLAPOEndpointInfo::Attach(ComPtr<IMMDevice> newDevice, bool isRender) {
  Reset();
  // What was learnt of another device must not choose this one's files.
  alternateKeyPath_.clear();
  subsystemId_.clear();
  device = newDevice;
  render = isRender;
  return Load();
}

bool KVLAPOEndpointInfo::Load() {
  if (!device) return false;
  deviceId = GetDeviceId(*device.Get());
  endpointGuid.Parse(deviceId.substr(deviceId.rfind(L'.') + 1).c_str());

  // A key that does not open is passed over; one with a value that cannot be read ends the load.
  bool anyRead = false;
  const auto readKey = [&](const std::wstring& path, auto use) {
    const UniqueKey key = OpenMachineKey(path);
    if (!key) return true;
    KVLPropertySet values;
    KVLPropertySetRegistry registry;
    registry.SetKey(key.get());
    registry.AttachPropertySet(&values);
    if (!registry.LoadValues()) return false;
    use(values);
    return anyRead = true;
  };
  const auto properties = [&](const KVLPropertySet& values) {
    ReadProperties(values, /*onlyEmptyFields=*/false);
    displayName = interfaceText + L" " + deviceDescription;
  };
  const auto effects = [&](const KVLPropertySet& values) { ReadEffects(values); };
  const auto alternate = [&](const KVLPropertySet& values) {
    ReadProperties(values, /*onlyEmptyFields=*/true);
  };

  if (readKey(GetPropertiesKeyPath(endpointGuid, render), properties) &&
      readKey(GetFxPropertiesKeyPath(endpointGuid, render), effects) &&
      (alternateKeyPath_.empty() || readKey(alternateKeyPath_, alternate))) {
    ApplyDefaults();
    PrepareSettingsKey(settingsKeyPath);
  }
  return anyRead;
}

void KVLAPOEndpointInfo::ReadProperties(const KVLPropertySet& values, bool onlyEmptyFields) {
  const std::pair<const wchar_t*, std::wstring&> fields[] = {
      {L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},0", settingsKeyPath},
      {L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},1", dataFolder},
      {L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},2", configFilePath},
      {L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},3", makerText3},
      {L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},4", makerText4},
      {L"{b3f8fa53-0004-438e-9003-51a46e139bfc},6", interfaceText},
      {L"{a45c254e-df1c-4efd-8020-67d146a850e0},2", deviceDescription},
      {L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},5", alternateKeyPath_},
  };
  for (const auto& [name, field] : fields) {
    if (!onlyEmptyFields || field.empty()) values.GetWideString(name, field);
  }
}

void KVLAPOEndpointInfo::ReadEffects(const KVLPropertySet& values) {
  const auto text = [&](const wchar_t* name, std::wstring value = {}) {
    values.GetWideString(name, value);
    return value;
  };
  systemEffectsDisabled = text(L"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5", L"1") == L"1";
  preMixEffect.Parse(text(L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},1").c_str());
  streamEffect.Parse(text(L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},5").c_str());
  modeEffect.Parse(text(L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},6").c_str());
  endpointEffect.Parse(text(L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},7").c_str());
}

void KVLAPOEndpointInfo::ApplyDefaults() {
  const std::wstring defaultConfigFile = GetDefaultConfigFilePath();
  if (settingsKeyPath.empty()) settingsKeyPath = PrependSettingsRoot(L"\\" + endpointGuid.text);
  if (dataFolder.empty()) dataFolder = GetDataFolder();
  if (configFilePath.empty()) configFilePath = defaultConfigFile;
  if (render && configFilePath == defaultConfigFile) {
    const std::wstring preset = GetPresetFilePath();
    if (PathFileExistsW(preset.c_str())) configFilePath = preset;
  }
}

std::wstring KVLAPOEndpointInfo::GetPresetFilePath() {
  const std::wstring& id = GetSubsystemId();
  if (id.empty()) return {};
  return GetDataFolder() + L"\\presets_" + id +
         (modeEffect.IsSet() || endpointEffect.IsSet() ? L"_81" : L"") + L".xml";
}

const std::wstring& KVLAPOEndpointInfo::GetSubsystemId() {
  constexpr std::wstring_view kMarker = L"SUBSYS_";
  ComPtr<IPropertyStore> store;
  DWORD count = 0;
  if (!subsystemId_.empty() || !device || FAILED(device->OpenPropertyStore(STGM_READ, &store)) ||
      FAILED(store->GetCount(&count))) {
    return subsystemId_;
  }
  for (DWORD index = 0; index < count && subsystemId_.empty(); ++index) {
    PROPERTYKEY key;
    UniquePropVariant value;
    if (FAILED(store->GetAt(index, &key)) || FAILED(store->GetValue(key, &value)) || value.vt != VT_LPWSTR ||
        !value.pwszVal) {
      continue;
    }
    const std::wstring text = ToUpperCase(value.pwszVal);
    const size_t marker = text.find(kMarker);
    if (marker != text.npos) subsystemId_ = ExtractSubsystemId(text, marker + kMarker.size());
  }
  return subsystemId_;
}
