#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/UniqueResource.h"

// The channel to the Qualcomm DSP driver. It only writes: the driver has no request that answers.
class KVLAPOQCDriverInterface {
 public:
  // The status is E_FAIL when no device opens.
  explicit KVLAPOQCDriverInterface(HRESULT& status);

  // E_FAIL without a device and when the driver rejects the message.
  HRESULT SendParameter(uint32_t id, uint32_t formFactor, std::span<const std::byte> payload) const;

 private:
  static UniqueHandle OpenDriverDevice();

  UniqueHandle device_;
};
