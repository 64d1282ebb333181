#pragma once

#include <mmdeviceapi.h>
#include <devicetopology.h>

#include <cstdint>
#include <set>

#include "platform/ComPtr.h"

// Walks the device topology upstream from a render endpoint to its adapter's wave filter, and collects the
// pins that may be the offload pin. Each selector on the way is switched to that path, and stays so.
class WaveFilterSearch {
 public:
  explicit WaveFilterSearch(IMMDeviceEnumerator& enumerator) : enumerator_(enumerator) {}

  // Starts at an endpoint's connector. Null when there is no way to a wave filter.
  ComPtr<IKsControl> FindWaveFilter(ComPtr<IConnector> start);

  // Those of all endpoints so far, in ascending order.
  const std::set<uint32_t>& GetCandidatePins() const { return candidatePins_; }

 private:
  // The steps throw the result of a call that fails.
  void FollowChain();
  // S_OK when it has come to the filter's next connector, S_FALSE when there is none. Does not throw.
  HRESULT WalkPartsUpstream(IPart& part);
  void ReachConnector(IPart& downstream, const ComPtr<IPart>& connectorPart);
  void AddPinsOnSignalPath(IDeviceTopology& waveFilter);
  ComPtr<IKsControl> OpenControl(IDeviceTopology& filter);

  IMMDeviceEnumerator& enumerator_;
  std::set<uint32_t> candidatePins_;
  ComPtr<IConnector> connector_;  // where the chain goes on
  ComPtr<IPart> fromPart_;        // the last connector that a walk came to
  bool needsFallback_ = false;    // a connector on the way did not name its offload pin
  int partsWalked_ = 0;           // for this endpoint
};
