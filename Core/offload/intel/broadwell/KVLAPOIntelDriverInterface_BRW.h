#pragma once

#include "offload/intel/Transfers.h"
#include "offload/intel/broadwell/BroadwellBlocks.h"
#include "platform/UniqueResource.h"

// How one command went. Three tests apply, each where its comment says.
struct BrwReply {
  // What a call's record counts as a failed write: a positive status is a warning, not a failure.
  bool Failed() const { return !delivered || status < 0; }
  // What a writer needs before it goes on, and what a read needs before its data is used: nothing but 0.
  bool Accepted() const { return delivered && status == 0; }

  // The I/O control call itself succeeded. The global parameters ask no more than this.
  bool delivered = false;
  int32_t status = 0;  // the driver's
};

// The channel to the post-processing module of a Broadwell DSP: a private device interface of the audio
// driver. Without the driver the object still exists, and every command fails.
class KVLAPOIntelDriverInterface_BRW {
 public:
  // Opens the driver and enables the module.
  KVLAPOIntelDriverInterface_BRW(HRESULT& result, uint32_t instanceId);

  // These write their outputs unless the reply has failed.
  BrwReply GetAPIVersion(uint8_t& major, uint8_t& minor);
  BrwReply GetModuleInfo(ModuleInfo& info);
  BrwReply SendEnableCommand();

  // A get fills the buffer whenever it is delivered. More than kMaxParameterBytes are not sent.
  BrwReply GetParameterBlock(BrwParameter id, std::span<std::byte> buffer, uint8_t setDefault,
                             uint32_t module = 0);
  BrwReply SetParameterBlock(BrwParameter id, std::span<const std::byte> data, uint8_t setDefault,
                             uint32_t module = 0);

  BrwReply SetLevelerBlock(const BrwLevelerBlock& block, uint8_t setDefault, uint32_t module = 0) {
    return SetParameterBlock(BrwParameter::Leveler, BytesOf(block), setDefault, module);
  }
  BrwReply SetLimiterBlock(const BrwLimiterBlock& block, uint8_t setDefault, uint32_t module = 0) {
    return SetParameterBlock(BrwParameter::Limiter, BytesOf(block), setDefault, module);
  }
  BrwReply SetSuiteBlock(const BrwSuiteBlock& block, uint8_t setDefault, uint32_t module = 0) {
    return SetParameterBlock(BrwParameter::Suite, BytesOf(block), setDefault, module);
  }
  BrwReply GetLimiterBlock(BrwLimiterBlock& block, uint8_t setDefault) {
    return GetParameterBlock(BrwParameter::Limiter, WritableBytesOf(block), setDefault);
  }
  BrwReply GetSuiteBlock(BrwSuiteBlock& block, uint8_t setDefault) {
    return GetParameterBlock(BrwParameter::Suite, WritableBytesOf(block), setDefault);
  }

 private:
  enum class Command : uint32_t;

  static UniqueHandle OpenDriverDevice();
  template <class Record>
  BrwReply Exchange(DWORD code, Command command, Record& record);

  UniqueHandle device_;
  uint32_t instanceId_;
};
