// The driver's constants, under the value names that users see and under their symbolic names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace QMXAPOIntelDSP_Utils {

struct NamedConstant {
  int32_t value;
  std::string_view names[3];
};
using NameTable = std::span<const NamedConstant>;

// Names are compared whole and with case.
std::optional<int32_t> FindConstant(NameTable table, std::string_view name);

// The cut-off and speaker-size code that makes the DSP use coefficients sent to it.
inline constexpr uint32_t kCustomCode = 9;

extern const NameTable SpaceHpfCutoffTable;
extern const NameTable SpeakerLfResponseTable;
extern const NameTable KDHDModeTable;
extern const NameTable KVL3DModeTable;
extern const NameTable QNDModeTable;
extern const NameTable MainTechTable;
extern const NameTable CustomFilterTypeTable;

// Speaker masks. A control may also give one by its place in the list.
extern const NameTable ChannelConfigTable;
extern const std::span<const uint32_t> ChannelMaskList;

}  // namespace QMXAPOIntelDSP_Utils
