#include "offload/intel/broadwell/SuiteOffsets.h"

#include <span>

#include "offload/intel/broadwell/BroadwellBlocks.h"
#include "platform/UniqueResource.h"

namespace QMXAPOIntelDSP_Utils {
namespace {

struct NamedOffset {
  const wchar_t* name;
  int32_t offset;
};

constexpr NamedOffset LevelOffsetTable[] = {
    {L"ORVO-Surround Level", offsetof(BrwSuiteBlock, surroundLevel)},
    {L"ORVO-SBR Level", offsetof(BrwSuiteBlock, clarityLevel)},
    {L"ORVO-ZELMAHDX KVL3D Space Level", offsetof(BrwSuiteBlock, spaceLevel)},
    {L"ORVO-ZELMAHDX KVL3D Center Level", offsetof(BrwSuiteBlock, centerLevel)},
    {L"ORVO-KDHD Level", offsetof(BrwSuiteBlock, bassLevel)},
    {L"ORVO-KDHD Bass Clarity Level", offsetof(BrwSuiteBlock, bassClarityLevel)},
    {L"ORVO-Definition Level", offsetof(BrwSuiteBlock, definitionLevel)},
    {L"ORVO-ZELMAHDX Focus Level", offsetof(BrwSuiteBlock, focusLevel)},
};

constexpr NamedOffset EnableOffsetTable[] = {
    {L"ORVO-VXHD Enable", offsetof(BrwSuiteBlock, vxhdEnable)},
    {L"VXHD Enable", offsetof(BrwSuiteBlock, vxhdEnable)},
    {L"ORVO-Surround Enable", offsetof(BrwSuiteBlock, surroundEnable)},
    {L"ORVO-Space HPF Enable", offsetof(BrwSuiteBlock, spaceHpfEnable)},
    {L"ORVO-SBR Enable", offsetof(BrwSuiteBlock, clarityEnable)},
    {L"ORVO-ZELMAHDX Headphone Enable", offsetof(BrwSuiteBlock, headphoneEnable)},
    {L"ORVO-ZELMAHDX High Bit Rate Enable", offsetof(BrwSuiteBlock, highBitRateEnable)},
    {L"ORVO-KDHD Enable", offsetof(BrwSuiteBlock, bassEnable)},
    {L"ORVO-KDHD Split Analysis Enable", offsetof(BrwSuiteBlock, splitAnalysisEnable)},
    {L"ORVO-Definition Enable", offsetof(BrwSuiteBlock, definitionEnable)},
    {L"ORVO-ZELMAHDX Focus Enable", offsetof(BrwSuiteBlock, focusEnable)},
};

bool BstrLess(BSTR a, BSTR b) { return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == VARCMP_LT; }

int32_t FindOffset(std::span<const NamedOffset> table, BSTR name) {
  for (const NamedOffset& row : table) {
    const UniqueBstr key = MakeBstr(row.name);
    if (!BstrLess(key.get(), name) && !BstrLess(name, key.get())) return row.offset;
  }
  return -1;
}

}  // namespace

int32_t FindEnableOffset(BSTR name) { return FindOffset(EnableOffsetTable, name); }
int32_t FindLevelOffset(BSTR name) { return FindOffset(LevelOffsetTable, name); }

}  // namespace QMXAPOIntelDSP_Utils
