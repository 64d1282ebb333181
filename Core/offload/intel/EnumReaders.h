// Turn an enumerated control into its driver constant. A control that is missing throws IntelException.
// They write into the field itself, because some leave it as it is for a text that they do not know.
#pragma once

#include "offload/intel/ControlReaders.h"
#include "offload/intel/NameTables.h"

namespace QMXAPOIntelDSP_Utils {

using EnumReader = void (*)(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);

// Also throws for a text that is not in the table.
void ReadEnumControl(const std::string& name, const KVLQTVValueMap& values, NameTable table, uint32_t& out);

// A text that is not in the table means: cinema for 0 and otherwise music; its number, for both modes; the
// custom frequency.
void ReadQNDecoderModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
void ReadKVL3DModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
void ReadKDHDModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
void ReadSpaceHpfCutoffControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);

// A name only.
void ReadCustomFilterTypeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
// A name, or the constant itself.
void ReadMainTechControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
// A name, or a size in hertz. Anything else is the custom size.
void ReadSpeakerSizeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
// A size in hertz; throws for one that the DSP has no code for.
void ReadSpeakerSizeIndex(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);
// A name, or a place in ChannelMaskList; throws for a short text that is no such place.
void ReadInputModeControl(const std::string& name, const KVLQTVValueMap& values, uint32_t& out);

void LookupChannelConfig(std::string_view text, uint32_t& out);

}  // namespace QMXAPOIntelDSP_Utils
