#pragma once

#include <cstddef>
#include <cstdint>

// The binary contract with the processing technology library, which another compiler builds.

struct KVLTechControlDescriptor {
  const char* name;
  int32_t minimum;
  int32_t maximum;
  uint64_t unused1;
  uint32_t valueNameCount;
  uint32_t unused2;
  const char* const* valueNames;  // may be null
  uint32_t scaleType;
  float scaleFactor;  // valid only in what GetControlsWithScale returns
};
static_assert(sizeof(KVLTechControlDescriptor) == 48 &&
              offsetof(KVLTechControlDescriptor, valueNameCount) == 24 &&
              offsetof(KVLTechControlDescriptor, scaleType) == 40);

// One processing block. Both calls give the process's own array and return its length.
struct IKVLTechProcess {
  virtual void Slot0() = 0;
  virtual void Slot1() = 0;
  virtual void Slot2() = 0;
  virtual void Slot3() = 0;
  virtual void Slot4() = 0;
  virtual void Slot5() = 0;
  virtual int32_t GetControlsWithScale(const KVLTechControlDescriptor** descriptors) = 0;
  virtual int32_t GetControls(const KVLTechControlDescriptor** descriptors) = 0;
};

using KVLTechProcessCallback = void (*)(const char* name, void* context);
using KVLTechEnumProcessesFunction = void (*)(KVLTechProcessCallback callback, void* context);
// Only the low byte of the result is defined.
using KVLTechCreateProcessFunction = uint8_t (*)(const char* name, IKVLTechProcess** process);
using KVLTechDestroyProcessFunction = void (*)(IKVLTechProcess* process);
