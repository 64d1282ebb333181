#pragma once

#include "model/KVLAPOOperatingMode.h"

namespace tinyxml2 {
class XMLElement;
}

// Readers of the configuration file's elements.

// Where in the audio engine the enhancement runs. It selects the chains that a mode is read with.
enum class APOLocation : uint32_t { PreBlue, SFX, MFX, EFX };
const wchar_t* GetAPOLocationName(APOLocation location);

// Empty when the attribute is absent.
std::string_view GetAttribute(const tinyxml2::XMLElement& element, const char* name);

KVLQTVValueList ParseProperties(const tinyxml2::XMLElement& element);

// The mode is usable when its key is valid.
KVLAPOOperatingMode ParseOperatingMode(const tinyxml2::XMLElement& element, APOLocation location);
