/*
 * Moves the two-part key into and out of value lists, with one reserved text for each part that
 * means it is not set.
 */
#include "model/KVLAPOOperatingModeKey.h"

namespace {

constexpr char kUndefinedMode[] = "VEXA3-Undefined";
constexpr char kNoSpeakerType[] = "VEXA3-Disabled";

void ReadText(const KVLQTVValueList& list, KVLQTVValue& value, const char* fallback) {
  const KVLQTVValue* found = list.Find(value.GetName());
  // An absent entry resets the text, so nothing of an earlier read stays behind.
  value.SetValueText(found ? found->GetValueText().c_str() : fallback);
}

}  // namespace

KVLAPOOperatingModeKey::KVLAPOOperatingModeKey()
    : operatingMode_("VEXA3-Operating Mode", kUndefinedMode),
      speakerType_("VEXA3-Speaker Type", kNoSpeakerType) {}

// One reserved text is enough to make the key invalid, whatever the other part holds.
bool KVLAPOOperatingModeKey::IsValid() const {
  return !operatingMode_.ValueEquals(kUndefinedMode) && !speakerType_.ValueEquals(kNoSpeakerType);
}

bool KVLAPOOperatingModeKey::ReadFromList(const KVLQTVValueList& list) {
  ReadText(list, operatingMode_, kUndefinedMode);
  ReadText(list, speakerType_, kNoSpeakerType);
  return IsValid();
}

KVLQTVValueList KVLAPOOperatingModeKey::ToList() const {
  KVLQTVValueList list;
  list.Set(operatingMode_);
  list.Set(speakerType_);
  return list;
}

std::wstring KVLAPOOperatingModeKey::GetName() const {
  // A key with both defaults gives ApoOpMode:VEXA3-Undefined/VEXA3-Disabled.
  return L"ApoOpMode:" + operatingMode_.GetValueWideText() + L"/" + speakerType_.GetValueWideText();
}
