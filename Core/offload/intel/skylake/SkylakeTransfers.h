#pragma once

#include "offload/intel/skylake/QMXAPOIntelDriverInterface_SKL.h"
#include "offload/intel/skylake/SkylakeBlocks.h"

// One client call's transfers on the Skylake channel.
class SkylakeTransfers : public Transfers {
 public:
  SkylakeTransfers(QMXAPOIntelDriverInterface_SKL& channel, bool setDefault)
      : Transfers(setDefault), channel_(channel) {}
  SkylakeTransfers(SkylakeTransfers& call, bool setDefault)
      : Transfers(call, setDefault), channel_(call.channel_) {}

  QMXAPOIntelDriverInterface_SKL& GetChannel() const { return channel_; }

  // A reply shorter than leastBytes fails. Where read bytes go back to the DSP, the reply must cover all of
  // them, since the bytes that it leaves out would go back as zeros.
  template <class Block>
  HRESULT Get(Block& block, size_t leastBytes = 1) {
    return channel_.GetParameterBlock(IdOf(block).id, WritableBytesOf(block), setDefault_, leastBytes);
  }

  // Fills the start of the block with what the DSP shows, and gives the number of bytes: 0 when the read
  // fails.
  template <class Block>
  size_t GetStart(Block& block) {
    size_t received = 0;
    channel_.GetParameterBlock(IdOf(block).id, WritableBytesOf(block), setDefault_, 1, &received);
    return received;
  }

  // For a block that is changed and written back whole.
  template <class Block>
  HRESULT GetWhole(Block& block) {
    return Get(block, sizeof(Block));
  }

  template <class Block>
  HRESULT Set(const Block& block) {
    return Noted(channel_.SetParameterBlock(IdOf(block).id, BytesOf(block), setDefault_));
  }

  // A filter that could not be built is not sent, and counts as a failed write.
  void SetFilter(uint32_t id, const std::optional<std::vector<int32_t>>& words) {
    Noted(words ? channel_.SetParameterBlock(id, std::as_bytes(std::span(*words)), setDefault_) : E_FAIL);
  }

  HRESULT SetModuleStatus(bool enable) { return Noted(channel_.SetModuleStatus(enable, setDefault_)); }

  // Passes on the result of a write.
  HRESULT Noted(HRESULT result) {
    if (FAILED(result)) NoteFailure();
    return result;
  }

 private:
  QMXAPOIntelDriverInterface_SKL& channel_;
};
