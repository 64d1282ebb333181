/*
 * Plays the part of a shared-mode audio stream against an AudioEngine. Initialize ties a client to
 * the engine's loopback or render record, and from then on GetService makes the capture or render
 * object that fits that record. Capture walks through the engine's packets in order, while render
 * leaves its last released buffer in the engine. Streams and tests of them meet in the engine,
 * which holds the packets, the records, the hooks and the fault plan.
 */
#include "sim/AudioClient.h"

namespace sim {
namespace {

constexpr HRESULT kDeviceGone = AUDCLNT_E_DEVICE_INVALIDATED;

// The hook is optional, and calling an empty std::function would throw.
void NoteCall(AudioEngine& engine) {
  if (engine.onClientCall) engine.onClientCall();
}

// Tells the engine of a call, and whether the fault plan strikes it.
bool Fails(AudioEngine& engine) {
  NoteCall(engine);
  return engine.faults.Fails();
}

// Each capture client has its own read position, so a new one starts again at packet 0. Whether
// the stream runs is read from the engine's record, which Start and Stop of the audio client
// change.
class CaptureClient : public Unknown<IAudioCaptureClient> {
 public:
  explicit CaptureClient(AudioEngine& engine) : engine_(engine) {}

  STDMETHODIMP GetNextPacketSize(UINT32* frames) override {
    if (Fails(engine_)) return kDeviceGone;
    *frames = HasPacket() ? engine_.packets[next_].frames : 0;
    return S_OK;
  }

  STDMETHODIMP GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64*, UINT64*) override {
    if (Fails(engine_)) return kDeviceGone;
    if (held_) return AUDCLNT_E_OUT_OF_ORDER;
    *frames = 0;
    if (!HasPacket()) return AUDCLNT_S_BUFFER_EMPTY;
    // Refusals are used up only while a packet is waiting, and next_ stays put. With
    // refusedBuffers at 2, two calls return the refusal and the third hands out the same packet.
    if (engine_.refusedBuffers > 0) {
      --engine_.refusedBuffers;
      return engine_.refusal;
    }
    // No copy is made: the client reads the engine's own samples.
    AudioEngine::Packet& packet = engine_.packets[next_];
    *data = reinterpret_cast<BYTE*>(packet.samples.data());
    *frames = packet.frames;
    *flags = packet.flags;
    held_ = true;
    return S_OK;
  }

  // Releasing 0 frames leaves the packet for the next time.
  STDMETHODIMP ReleaseBuffer(UINT32 frames) override {
    // The call is noted but the fault plan is not asked, so a held packet can be given back
    // whatever the plan says.
    NoteCall(engine_);
    if (!held_) return AUDCLNT_E_OUT_OF_ORDER;
    // A packet is taken whole or not at all: one of 480 frames accepts 480 or 0.
    if (frames != 0 && frames != engine_.packets[next_].frames) return AUDCLNT_E_INVALID_SIZE;
    held_ = false;
    if (frames != 0) ++next_;
    return S_OK;
  }

  STDMETHODIMP_(ULONG) Release() override {
    // The note comes first because the release may destroy this object, and engine_ with it.
    NoteCall(engine_);
    return Unknown::Release();
  }

 private:
  bool HasPacket() const { return engine_.loopback.running && next_ < engine_.packets.size(); }

  AudioEngine& engine_;
  size_t next_ = 0;
  bool held_ = false;
};

// The frame size comes from offset 12 of the format that Initialize recorded, so the render record
// must be filled before this object is made. Stereo 32-bit floats give 8 bytes a frame.
class RenderClient : public Unknown<IAudioRenderClient> {
 public:
  RenderClient(AudioEngine& engine, UINT32 bufferFrames)
      : engine_(engine), bufferFrames_(bufferFrames), frameBytes_(Read<WORD>(engine.render.format, 12)) {}

  STDMETHODIMP GetBuffer(UINT32 frames, BYTE** data) override {
    // The plan is asked directly, without NoteCall, so calls on this object do not reach
    // onClientCall.
    if (engine_.faults.Fails()) return kDeviceGone;
    if (frames > bufferFrames_) return AUDCLNT_E_BUFFER_TOO_LARGE;
    buffer_.assign(frames * frameBytes_, 0x55);  // whatever the client leaves unwritten is heard
    *data = buffer_.data();
    return S_OK;
  }

  STDMETHODIMP ReleaseBuffer(UINT32 frames, DWORD) override {
    if (frames * frameBytes_ > buffer_.size()) return AUDCLNT_E_INVALID_SIZE;
    // Releasing fewer frames than were asked for keeps only the first ones. The exchange then
    // empties buffer_, so a second release of any frames without a new GetBuffer fails the size
    // check above.
    buffer_.resize(frames * frameBytes_);
    engine_.rendered = std::exchange(buffer_, {});
    return S_OK;
  }

 private:
  AudioEngine& engine_;
  const UINT32 bufferFrames_;
  const size_t frameBytes_;
  Bytes buffer_;
};

}  // namespace

// The caller owns the result and frees it with CoTaskMemFree. After a fault it finds a null
// pointer.
STDMETHODIMP AudioClient::GetMixFormat(WAVEFORMATEX** format) {
  *format = nullptr;
  if (Fails(engine_)) return kDeviceGone;
  const Bytes bytes = engine_.format.ToBytes();
  *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(bytes.size()));
  std::memcpy(*format, bytes.data(), bytes.size());
  return S_OK;
}

STDMETHODIMP AudioClient::GetDevicePeriod(REFERENCE_TIME* usual, REFERENCE_TIME* minimum) {
  if (Fails(engine_)) return kDeviceGone;
  if (usual) *usual = AudioEngine::kDefaultPeriod;
  if (minimum) *minimum = AudioEngine::kDefaultPeriod / 4;
  return S_OK;
}

STDMETHODIMP AudioClient::Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                     REFERENCE_TIME periodicity, const WAVEFORMATEX* format, LPCGUID) {
  if (Fails(engine_)) return kDeviceGone;
  if (record_) return AUDCLNT_E_ALREADY_INITIALIZED;
  if (mode != AUDCLNT_SHAREMODE_SHARED || periodicity != 0) return E_INVALIDARG;
  // The engine converts to float, but to no other rate or layout.
  const Bytes asked = BytesAt(format, sizeof(*format) + format->cbSize);
  // Leaves the other members at their defaults, which are 32-bit extensible floats. An engine that
  // mixes 16-bit stereo at 44100 Hz thus takes exactly that format or float stereo at 44100 Hz,
  // compared byte by byte.
  const MixFormat asFloat{engine_.format.channels, engine_.format.sampleRate};
  if (asked != engine_.format.ToBytes() && asked != asFloat.ToBytes()) return AUDCLNT_E_UNSUPPORTED_FORMAT;

  // The engine keeps one record for each kind of stream, so initialising a second client of the
  // same kind overwrites what the first one left there.
  record_ = flags & AUDCLNT_STREAMFLAGS_LOOPBACK ? &engine_.loopback : &engine_.render;
  record_->flags = flags;
  record_->duration = duration;
  record_->format = asked;
  record_->running = false;
  // Durations count units of 100 ns, 10,000,000 to the second: 2,000,000 (200 ms) at 48000 Hz
  // gives 9600 frames. Fractions are dropped.
  bufferFrames_ = duration * engine_.format.sampleRate / 10'000'000;
  return S_OK;
}

// The fault plan is asked before the state is looked at, so a struck call reports a lost device
// even on a client that was not initialised.
HRESULT AudioClient::StreamState() {
  if (Fails(engine_)) return kDeviceGone;
  return record_ ? S_OK : AUDCLNT_E_NOT_INITIALIZED;
}

STDMETHODIMP AudioClient::GetBufferSize(UINT32* frames) {
  if (const HRESULT state = StreamState(); FAILED(state)) return state;
  *frames = bufferFrames_;
  return S_OK;
}

STDMETHODIMP AudioClient::GetService(REFIID iid, void** service) {
  *service = nullptr;
  if (const HRESULT state = StreamState(); FAILED(state)) return state;
  // The stream decides which object is made, not iid; QueryInterface then settles whether that
  // object has the interface asked for.
  if (record_ == &engine_.loopback) return Make<CaptureClient>(engine_)->QueryInterface(iid, service);
  return Make<RenderClient>(engine_, bufferFrames_)->QueryInterface(iid, service);
}

STDMETHODIMP AudioClient::Start() {
  if (const HRESULT state = StreamState(); FAILED(state)) return state;
  record_->running = true;
  // The record already says running when the hook is called.
  if (record_ == &engine_.render && engine_.onRenderStart) engine_.onRenderStart();
  return S_OK;
}

STDMETHODIMP AudioClient::Stop() {
  if (const HRESULT state = StreamState(); FAILED(state)) return state;
  record_->running = false;
  return S_OK;
}

STDMETHODIMP_(ULONG) AudioClient::Release() {
  NoteCall(engine_);
  return Unknown::Release();
}

}  // namespace sim
