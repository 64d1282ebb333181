#pragma once

#include <optional>
#include <vector>

#include "offload/intel/broadwell/KVLAPOIntelDriverInterface_BRW.h"

// One client call's transfers on the Broadwell channel.
class BroadwellTransfers : public Transfers {
 public:
  BroadwellTransfers(KVLAPOIntelDriverInterface_BRW& channel, bool setDefault)
      : Transfers(setDefault), channel_(channel) {}

  template <class Word>
  BrwReply Get(BrwParameter id, Word& word) {
    return channel_.GetParameterBlock(id, WritableBytesOf(word), setDefault_);
  }
  BrwReply Get(BrwLevelerBlock& block) { return Get(BrwParameter::Leveler, block); }
  BrwReply Get(BrwLimiterBlock& block) { return channel_.GetLimiterBlock(block, setDefault_); }
  BrwReply Get(BrwSuiteBlock& block) { return channel_.GetSuiteBlock(block, setDefault_); }

  BrwReply Set(BrwParameter id, std::span<const std::byte> data) {
    return Noted(channel_.SetParameterBlock(id, data, setDefault_));
  }
  BrwReply Set(const BrwLevelerBlock& block) { return Noted(channel_.SetLevelerBlock(block, setDefault_)); }
  BrwReply Set(const BrwLimiterBlock& block) { return Noted(channel_.SetLimiterBlock(block, setDefault_)); }
  BrwReply Set(const BrwSuiteBlock& block) { return Noted(channel_.SetSuiteBlock(block, setDefault_)); }

  // A filter that could not be built is not sent, and counts as a failed write.
  void SetFilter(BrwParameter id, const std::optional<std::vector<int32_t>>& words) {
    if (!words) return NoteFailure();
    Set(id, std::as_bytes(std::span(*words)));
  }

 private:
  // Every write that failed outright, whether or not its writer stops for it, fails the call.
  BrwReply Noted(BrwReply reply) {
    if (reply.Failed()) NoteFailure();
    return reply;
  }

  KVLAPOIntelDriverInterface_BRW& channel_;
};
