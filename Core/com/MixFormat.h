#pragma once

#include <windows.h>
#include <audioclient.h>

#include "platform/UniqueResource.h"

// Owns what IAudioClient::GetMixFormat hands out.
using FormatMemoryGuard = UniqueTaskMemory<WAVEFORMATEX>;

// Turns an extensible PCM format into 32-bit float, and leaves any other alone.
void ChangePcmToFloat(WAVEFORMATEX& format);

// Whether a frame is exactly one 32-bit float for each channel.
bool IsFloat32(const WAVEFORMATEX& format);
