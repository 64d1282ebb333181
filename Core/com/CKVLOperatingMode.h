#pragma once

#include <map>
#include <string_view>
#include <unordered_map>

#include "com/CKVLCOMEndpointInfo.h"
#include "model/KVLAPOGlobalSettings.h"

// One operating mode of an endpoint, with its control values and the endpoint's switches as they
// were last read from the registry.
class CKVLOperatingMode : public IKVLOperatingMode {
 public:
  using Interfaces = InterfaceMap<IKVLOperatingMode>;

  CKVLOperatingMode();
  ~CKVLOperatingMode();

  // A settings key that does not open is no failure: the mode then has no values.
  static ComPtr<CKVLOperatingMode> CreateInstanceFor(CKVLCOMEndpointInfo& endpoint,
                                                     std::shared_ptr<const KVLAPOOperatingMode> definition);

  // The definition of the mode behind a client's pointer, if it is one of this server's live modes. That
  // is told by the address alone, since any object may claim any interface: nothing of another object is
  // read. Null for any other object.
  static std::shared_ptr<const KVLAPOOperatingMode> FindLiveDefinition(const IKVLOperatingMode* mode);

  const CKVLCOMEndpointInfo& GetEndpoint() const { return *owner_.Get(); }
  // Unchanged for as long as this object lives.
  const KVLAPOOperatingMode& GetDefinition() const { return *definition_; }
  // One of the definition's lists as its controls read it. It lives as long as the mode.
  struct ListedControls {
    const KVLQTVValueList* controls = nullptr;
    // The catalogue's descriptor of each control, in the list's order, null where it has none. Neither
    // the definition nor the catalogue changes while the mode lives, so each list is looked up once.
    std::vector<const KVLQTVControlInfo*> descriptors;
    // The mode value of each control, as the values' index of that number found it.
    mutable uint64_t index = 0;
    mutable std::vector<const KVLQTVValue*> values;
  };
  const ListedControls& GetListedControls(const KVLQTVValueList& controls);

  // All four are false for a control that is not among the mode's values. The readers take the control
  // by its position in a list, give an integer and do not touch the registry; the writers are also false
  // when it refuses.
  bool GetControlValue(const ListedControls& listed, size_t position, long& value) const;
  // The position of the current text among the value names, when it is one of them.
  bool GetControlValueIndex(const ListedControls& listed, size_t position, const KVLQTVNameList& valueNames,
                            long& value) const;
  bool SetControlValue(const KVLQTVValue& control);
  // Stores the control's text when it is one of the value names.
  bool SetControlValueByName(const KVLQTVValue& control, const KVLQTVNameList& valueNames);

  STDMETHODIMP get_KVLAPOControlEnumerator(KVLAPOControlType type,
                                           IKVLAPOControlEnumerator** enumerator) override;
  STDMETHODIMP get_Name(BSTR* name) override;
  STDMETHODIMP RestoreDefaults() override;
  STDMETHODIMP get_APOEnable(LONG* enabled) override;
  STDMETHODIMP put_APOEnable(LONG enabled) override;

 private:
  void Init(CKVLCOMEndpointInfo& endpoint, std::shared_ptr<const KVLAPOOperatingMode> definition);
  bool Store(const KVLQTVValue& value);
  // The mode values from the public settings, as they are stored now.
  void RefreshModeValues();
  // The mode values become what a write has just stored.
  void ShowModeValues(KVLQTVValueList&& stored) noexcept;
  // A search of the values' map compares the long beginnings that names share, so the readers look
  // names up in an index of it, made again once values have come or gone.
  void IndexModeValues() const;
  // The mode value of that name.
  KVLQTVValue* FindModeValue(std::string_view name) const;
  // The same, for the control at that position of the list: the list keeps what the index found.
  const KVLQTVValue* FindModeValue(const ListedControls& listed, size_t position) const;

  ComPtr<CKVLCOMEndpointInfo> owner_;
  std::shared_ptr<const KVLAPOOperatingMode> definition_;
  KVLAPOPublicSettings publicSettings_;
  KVLAPOGlobalSettings globalSettings_;
  KVLQTVValueList modeValues_;
  // What the public settings said when they last filled the mode values, while nothing else has
  // changed them since.
  std::optional<uint64_t> listedValues_;
  mutable std::unordered_map<std::string_view, KVLQTVValue*> valueIndex_;  // into modeValues_
  mutable bool indexed_ = false;
  mutable uint64_t indexNumber_ = 0;  // of the index, counting those made
  KVLQTVValueList globalValues_;
  std::map<const KVLQTVValueList*, ListedControls> listedControls_;
};
