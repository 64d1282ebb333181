#pragma once

#include "com/CAnalysisData.h"

// A loopback stream delivers data only while something renders, so this worker plays silence.
class CAnalysisData::PlaybackThread final : public IKVLThreadBasicWorker {
 public:
  // Without a device it plays nothing.
  explicit PlaybackThread(ComPtr<IMMDevice> device) : device_(std::move(device)) {}

  bool Run(KVLThreadBasic& thread, HANDLE stopEvent) override;

 private:
  ComPtr<IMMDevice> device_;
};
