#include "com/MixFormat.h"

#include <mmreg.h>

namespace {

constexpr WORD kFloatBits = 32;

// The sub-format that stands for a plain format tag.
constexpr GUID SubFormatOf(WORD tag) {
  return {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

bool IsExtensible(const WAVEFORMATEX& format, WORD subFormatTag) {
  return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
         format.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX) &&
         GUID{reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat} == SubFormatOf(subFormatTag);
}

}  // namespace

void ChangePcmToFloat(WAVEFORMATEX& format) {
  if (!IsExtensible(format, WAVE_FORMAT_PCM)) return;
  auto& extensible = reinterpret_cast<WAVEFORMATEXTENSIBLE&>(format);
  extensible.SubFormat = SubFormatOf(WAVE_FORMAT_IEEE_FLOAT);
  extensible.Samples.wValidBitsPerSample = kFloatBits;
  format.wBitsPerSample = kFloatBits;
  format.nBlockAlign = format.nChannels * sizeof(float);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
}

bool IsFloat32(const WAVEFORMATEX& format) {
  return (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT || IsExtensible(format, WAVE_FORMAT_IEEE_FLOAT)) &&
         format.wBitsPerSample == kFloatBits && format.nChannels > 0 &&
         format.nBlockAlign == format.nChannels * sizeof(float);
}
