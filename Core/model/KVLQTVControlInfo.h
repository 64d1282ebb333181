#pragma once

#include "KVL_Ostrel_Controller.h"
#include "model/KVLQTVNameList.h"
#include "model/TechLibrary.h"

// The controller's copy of one control's descriptor. The defaults say that none is known.
struct KVLQTVControlInfo {
  std::string name;
  int32_t minimum = 0;
  int32_t maximum = 0;
  uint32_t scaleType = KVL_QTV_SCALE_COUNT;
  float scaleFactor = 1.0f;
  KVLQTVNameList valueNames;

  void InitFromDescriptor(const KVLTechControlDescriptor& descriptor);
  // For descriptors without a factor: it follows from the scale type.
  void InitFromUnscaledDescriptor(const KVLTechControlDescriptor& descriptor);
  void SetName(const std::string& newName) { name = newName; }
};
