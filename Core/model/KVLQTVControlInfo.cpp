/*
 * Copies a control descriptor into fields of its own, with the scale factor either taken from the
 * descriptor or derived from the scale type.
 */
#include "model/KVLQTVControlInfo.h"

void KVLQTVControlInfo::InitFromDescriptor(const KVLTechControlDescriptor& descriptor) {
  InitFromUnscaledDescriptor(descriptor);
  // Has to come last, since the call above sets a derived factor.
  scaleFactor = descriptor.scaleFactor;
}

void KVLQTVControlInfo::InitFromUnscaledDescriptor(const KVLTechControlDescriptor& descriptor) {
  SetName(descriptor.name);
  minimum = descriptor.minimum;
  maximum = descriptor.maximum;
  scaleType = descriptor.scaleType;
  scaleFactor = scaleType == KVL_QTV_SCALE_BY100 ? 100.0f : 1.0f;
  valueNames.clear();
  if (descriptor.valueNames) {
    valueNames.assign(descriptor.valueNames, descriptor.valueNames + descriptor.valueNameCount);
  }
}
