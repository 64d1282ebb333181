#include "com/CKVLOperatingMode.h"

#include <set>
#include <type_traits>
#include <utility>

#include "com/CKVLAPOControlEnumerator.h"
#include "platform/CriticalSection.h"

namespace {

// The mode objects of the process, by the pointer that clients hold.
struct LiveModes {
  CriticalSection lock;
  std::set<const IKVLOperatingMode*> modes;
} liveModes;

}  // namespace

CKVLOperatingMode::CKVLOperatingMode() {
  const std::lock_guard guard(liveModes.lock);
  liveModes.modes.insert(this);
}

CKVLOperatingMode::~CKVLOperatingMode() {
  const std::lock_guard guard(liveModes.lock);
  liveModes.modes.erase(this);
}

std::shared_ptr<const KVLAPOOperatingMode> CKVLOperatingMode::FindLiveDefinition(
    const IKVLOperatingMode* mode) {
  const std::lock_guard guard(liveModes.lock);
  if (!liveModes.modes.contains(mode)) return nullptr;
  return static_cast<const CKVLOperatingMode*>(mode)->definition_;
}

ComPtr<CKVLOperatingMode> CKVLOperatingMode::CreateInstanceFor(
    CKVLCOMEndpointInfo& endpoint, std::shared_ptr<const KVLAPOOperatingMode> definition) {
  const auto mode = ComObject<CKVLOperatingMode>::Create();
  mode->Init(endpoint, std::move(definition));
  return mode;
}

void CKVLOperatingMode::Init(CKVLCOMEndpointInfo& endpoint,
                             std::shared_ptr<const KVLAPOOperatingMode> definition) {
  owner_ = &endpoint;
  definition_ = std::move(definition);
  publicSettings_.Open(endpoint.GetRecord(), *definition_);
  RefreshModeValues();
  if (globalSettings_.OpenGlobal(endpoint.GetRecord()))
    globalSettings_.GetValues(globalValues_, /*clearFirst=*/true);
}

const CKVLOperatingMode::ListedControls& CKVLOperatingMode::GetListedControls(
    const KVLQTVValueList& controls) {
  auto found = listedControls_.find(&controls);
  if (found == listedControls_.end()) {
    // Kept only once it is whole.
    ListedControls listed;
    listed.controls = &controls;
    const KVLAPOProcessInfo& catalogue = GetEndpoint().GetSystem().GetCatalogue();
    for (const auto& [name, control] : controls)
      listed.descriptors.push_back(catalogue.FindControlInfo(control));
    found = listedControls_.emplace(&controls, std::move(listed)).first;
  }
  return found->second;
}

void CKVLOperatingMode::IndexModeValues() const {
  if (indexed_) return;
  valueIndex_.clear();
  valueIndex_.reserve(std::distance(modeValues_.begin(), modeValues_.end()));
  for (auto& [key, value] : const_cast<KVLQTVValueList&>(modeValues_)) valueIndex_.emplace(key, &value);
  indexed_ = true;
  ++indexNumber_;
}

KVLQTVValue* CKVLOperatingMode::FindModeValue(std::string_view name) const {
  IndexModeValues();
  const auto found = valueIndex_.find(name);
  return found == valueIndex_.end() ? nullptr : found->second;
}

const KVLQTVValue* CKVLOperatingMode::FindModeValue(const ListedControls& listed, size_t position) const {
  IndexModeValues();
  if (listed.index != indexNumber_) {
    // Unknown until it is whole.
    listed.index = 0;
    listed.values.clear();
    for (const auto& [key, control] : *listed.controls)
      listed.values.push_back(FindModeValue(control.GetName()));
    listed.index = indexNumber_;
  }
  return listed.values[position];
}

bool CKVLOperatingMode::GetControlValue(const ListedControls& listed, size_t position, long& value) const {
  const KVLQTVValue* current = FindModeValue(listed, position);
  if (current) value = current->GetValueInt();
  return current != nullptr;
}

bool CKVLOperatingMode::GetControlValueIndex(const ListedControls& listed, size_t position,
                                             const KVLQTVNameList& valueNames, long& value) const {
  const KVLQTVValue* current = FindModeValue(listed, position);
  if (!current) return false;
  // A held text is compared where it is; only another kind is written out first.
  const std::string* held = current->GetHeldText();
  const std::string written = held ? std::string() : current->GetValueText();
  // Of equal names, the last counts.
  const auto found = std::find(valueNames.rbegin(), valueNames.rend(), held ? *held : written);
  value =
      found == valueNames.rend() ? current->GetValueInt() : static_cast<long>(valueNames.rend() - found - 1);
  return true;
}

bool CKVLOperatingMode::SetControlValue(const KVLQTVValue& control) {
  return Store({control.GetName(), control.GetValueInt()});
}

bool CKVLOperatingMode::SetControlValueByName(const KVLQTVValue& control, const KVLQTVNameList& valueNames) {
  const std::string text = control.GetValueText();
  return valueNames.Contains(text) ? Store({control.GetName(), text}) : SetControlValue(control);
}

bool CKVLOperatingMode::Store(const KVLQTVValue& value) {
  using enum KVLAPOPublicSettings::Written;
  KVLQTVValue* current = FindModeValue(value.GetName());
  if (!current) return false;
  // The mode holds what its store holds: a value that the store refused was never stored. The copy is
  // made first, as nothing may fail once the value is stored.
  KVLQTVValue held = value;
  static_assert(std::is_nothrow_move_assignable_v<KVLQTVValue>);
  const KVLAPOPublicSettings::Written written = publicSettings_.Write(value);
  if (written != kRefused) {
    listedValues_.reset();
    *current = std::move(held);
  }
  return written == kStored;
}

void CKVLOperatingMode::ShowModeValues(KVLQTVValueList&& stored) noexcept {
  modeValues_ = std::move(stored);
  listedValues_.reset();
  indexed_ = false;
}

void CKVLOperatingMode::RefreshModeValues() {
  // Unknown until it is done, so that a list left half filled is not kept.
  const std::optional<uint64_t> listed = std::exchange(listedValues_, std::nullopt);
  const bool wasIndexed = std::exchange(indexed_, false);
  listedValues_ = publicSettings_.RefreshValues(modeValues_, listed);
  // A list that was kept has kept its entries, and so its index.
  if (listed && listedValues_ == listed) indexed_ = wasIndexed;
}

STDMETHODIMP CKVLOperatingMode::get_KVLAPOControlEnumerator(KVLAPOControlType type,
                                                            IKVLAPOControlEnumerator** enumerator) {
  if (!IsBelow(type, kKVLAPO_Cont_NumControls)) return E_INVALIDARG;
  if (!enumerator) return E_POINTER;
  return ComBoundary([&] {
    if (type == kKVLAPO_Cont_Default) {
      listedValues_.reset();
      indexed_ = false;
      publicSettings_.GetDefaultValues(modeValues_, /*clearFirst=*/true);
    } else {
      RefreshModeValues();
    }
    return CKVLAPOControlEnumerator::CreateInstanceFor(type, *this).CopyTo(enumerator);
  });
}

STDMETHODIMP CKVLOperatingMode::get_Name(BSTR* name) {
  return ComBoundary([&] { return CopyToBstr(definition_->GetKey().GetName(), name); });
}

STDMETHODIMP CKVLOperatingMode::RestoreDefaults() {
  return ComBoundary([&] {
    const KVLQTVValueList& defaults = definition_->GetAllControls();
    KVLQTVValueList stored;
    if (!defaults.empty() && publicSettings_.SetValues(defaults, &stored)) {
      ShowModeValues(std::move(stored));
      return S_OK;
    }
    RefreshModeValues();
    return defaults.empty() ? S_OK : E_FAIL;
  });
}

STDMETHODIMP CKVLOperatingMode::get_APOEnable(LONG* enabled) {
  if (!enabled) return E_POINTER;
  return ComBoundary([&] {
    const KVLQTVValue* value = globalValues_.Find(KVLAPOGlobalSettings::kProcessEnable);
    if (!value) return E_FAIL;
    *enabled = value->GetValueInt() != 0;
    return S_OK;
  });
}

STDMETHODIMP CKVLOperatingMode::put_APOEnable(LONG enabled) {
  return ComBoundary([&] {
    KVLQTVValueList stored;
    if (globalSettings_.Write({KVLAPOGlobalSettings::kProcessEnable, enabled}, &stored) ==
        KVLAPOGlobalSettings::Written::kStored) {
      globalValues_ = std::move(stored);
      return S_OK;
    }
    globalSettings_.GetValues(globalValues_, /*clearFirst=*/true);
    return E_FAIL;
  });
}
