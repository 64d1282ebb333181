#pragma once

#include "offload/intel/Transfers.h"
#include "offload/intel/broadwell/BroadwellBlocks.h"
#include "platform/UniqueResource.h"

// How one command went. Three tests apply, each where its comment says.
struct BrwReply {
  // A positive status is a warning, not a failure. This is what a call's record counts as a failed write,
  // what keeps the channel from taking a version or module record, and what makes get_Property fail once
  // the call was delivered.
  bool Failed() const { return !delivered || status < 0; }
  // Nothing but 0: what a writer needs before it goes on, what a single property's read needs before its
  // block is changed and written back, and what the DSP object's version and module queries need.
  bool Accepted() const { return delivered && status == 0; }

  // The I/O control call itself succeeded: all that the global parameters' writes ask, what a parameter
  // read needs before it copies the data, and what get_Property needs to know the property at all.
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
