/*
 * Translates the text of a control into the constant that a driver field takes, by way of name
 * tables. The readers differ in what an unknown text does: it may throw, become a number or a
 * fallback code, or leave the output as it was. Callers of the last kind must give the output a
 * valid value beforehand.
 */
#include "offload/intel/EnumReaders.h"

#include <algorithm>

#include "model/NumberText.h"

namespace QMXAPOIntelDSP_Utils {
namespace {

constexpr char kInvalidEnum[] = "Specified enum is invalid.";

const KVLQTVValue& RequireEnum(const std::string& name, const KVLQTVValueMap& values) {
  return RequireControl(name, values, "Can't find enum value.");
}

// The fallback is worked out by the caller before the table is searched, and a negative one wraps
// to a large unsigned value.
uint32_t ReadEnumOr(const std::string& name, const KVLQTVValueMap& values, NameTable table,
                    int32_t fallback) {
  return FindConstant(table, RequireEnum(name, values).GetValueText()).value_or(fallback);
}

// A text this short is read as a number: no name in a table is.
bool IsShorterThanAnyName(const std::string& text) { return text.size() < 4; }

// An unknown text leaves out unchanged and reports nothing.
void Lookup(NameTable table, std::string_view text, uint32_t& out) {
  if (const auto constant = FindConstant(table, text)) out = *constant;
}

}  // namespace

void ReadEnumControl(const std::string& name, const KVLQTVValueMap& values, NameTable table, uint32_t& out) {
  const auto constant = FindConstant(table, RequireEnum(name, values).GetValueText());
  // Thrown before out is assigned, so the caller's value survives a bad name.
  if (!constant) throw IntelException(name, kInvalidEnum);
  out = *constant;
}

void ReadQNDecoderModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  constexpr int32_t kCinema = 1, kMusic = 4;
  // A name in the table wins. For any other text the number decides: 0 gives 1, and every other
  // value gives 4.
  out = ReadEnumOr(name, values, QNDModeTable, RequireEnum(name, values).GetValueInt() ? kMusic : kCinema);
}

void ReadKVL3DModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  // A text that is not in the table passes its number through with no range check.
  out = ReadEnumOr(name, values, KVL3DModeTable, RequireEnum(name, values).GetValueInt());
}

void ReadKDHDModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  out = ReadEnumOr(name, values, KDHDModeTable, RequireEnum(name, values).GetValueInt());
}

void ReadSpaceHpfCutoffControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  out = ReadEnumOr(name, values, SpaceHpfCutoffTable, kCustomCode);
}

void ReadCustomFilterTypeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  const KVLQTVValue& control = RequireControl(name, values, "Cannot find [ORVO-Custom Filter Type] control.");
  Lookup(CustomFilterTypeTable, control.GetValueText(), out);
}

void ReadMainTechControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  const std::string text =
      RequireControl(name, values, "Cannot find [ORVO-Main Tech] control.").GetValueText();
  // A short text such as 2 gives that number, and one without a number gives 0. A longer text that
  // is not in the table leaves out unchanged.
  if (IsShorterThanAnyName(text)) {
    out = LeadingInteger(text).value_or(0);
  } else {
    Lookup(MainTechTable, text, out);
  }
}

void ReadSpeakerSizeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  // A missing control throws here, outside Attempt, so only a size that is not in the list falls
  // back to the custom code.
  if (!IsShorterThanAnyName(RequireEnum(name, values).GetValueText())) {
    out = ReadEnumOr(name, values, SpeakerLfResponseTable, kCustomCode);
  } else if (!Attempt([&] { ReadSpeakerSizeIndex(name, values, out); })) {
    out = kCustomCode;
  }
}

void ReadSpeakerSizeIndex(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  // The position in this list is the result, so the order and the gaps matter: 100 gives 2 and 400
  // gives 8, while 110 throws.
  static constexpr int kSizes[] = {40, 60, 100, 120, 150, 200, 250, 300, 400};
  const int hertz = RequireControl(name, values, "Can't get KD speaker size").GetValueInt();
  const int* size = std::ranges::find(kSizes, hertz);
  if (size == std::end(kSizes)) throw IntelException(name, "Invalid Keldor size specified.");
  out = size - kSizes;
}

void ReadInputModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  const std::string text = GetControlString(name, values);
  if (!IsShorterThanAnyName(text)) return LookupChannelConfig(text, out);
  const std::optional<int> index = LeadingInteger(text);
  if (!index) throw std::invalid_argument("invalid stoi argument");
  // The number is a position in ChannelMaskList, not a mask, and must be checked before it is used
  // as an index. This failure is an IntelException, whereas a text without a number throws
  // std::invalid_argument.
  if (*index < 0 || *index >= std::ssize(ChannelMaskList)) throw IntelException(name, kInvalidEnum);
  out = ChannelMaskList[*index];
}

void LookupChannelConfig(std::string_view text, uint32_t& out) { Lookup(ChannelConfigTable, text, out); }

}  // namespace QMXAPOIntelDSP_Utils
