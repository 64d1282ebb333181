#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "com/HRException.h"
#include "sim/AudioEngine.h"
#include "tests/support/Client.h"

namespace {

using Levels = std::vector<float>;

constexpr float kSilence = -INFINITY;
// The centres of two bins at 48 kHz.
constexpr double kBin21 = 984.375;
constexpr double kBin213 = 9984.375;

// An endpoint with an audio engine.
struct Speakers {
  explicit Speakers(sim::MixFormat format = {}) : engine(device, client.machine.faults, format) {}

  ComPtr<IAnalysisData> Analysis() { return Get(endpoint, &IKVLEndpointInfo2::get_AnalysisData); }

  // The result of a creation that must hand out nothing.
  HRESULT Refusal() {
    auto* analysis = reinterpret_cast<IAnalysisData*>(this);
    const HRESULT result = endpoint->get_AnalysisData(&analysis);
    CHECK(analysis == nullptr);
    return result;
  }

  Client client;
  sim::Device& device = client.AddEndpoint(ConfigXml(ModeXml("Music", {})));
  sim::AudioEngine engine;
  ComPtr<IKVLEndpointInfo5> endpoint = client.Open(device);
};

Levels Peaks(const ComPtr<IAnalysisData>& analysis) {
  Levels peaks(8, 1);
  REQUIRE(analysis->GetPeaks(peaks.data()) == S_OK);
  return peaks;
}

Levels Spectrum(const ComPtr<IAnalysisData>& analysis, USHORT channel, std::vector<ULONG> frequencies) {
  Levels levels(frequencies.size(), 1);
  REQUIRE(analysis->GetSpectralData(channel, frequencies.size(), frequencies.data(), levels.data()) == S_OK);
  return levels;
}

void Drain(const ComPtr<IAnalysisData>& analysis) { Spectrum(analysis, 7, {}); }

double Decibels(double level) { return 20 * std::log10(level); }

// A sine on a bin's centre puts half of its amplitude there, in proportion to its share of the block.
double ToneLevel(double amplitude, int frames = 1024, double sampleRate = 48000) {
  return Decibels(amplitude / 2 * frames / 1024 * sampleRate / 8192);
}

bool Near(double actual, double expected, double tolerance = 0.01) {
  return std::abs(actual - expected) <= tolerance;
}

// The level of one bin of a block, by the definition of the transform.
double DirectLevel(const std::vector<float>& block, int bin, double sampleRate) {
  std::complex<double> sum;
  for (size_t n = 0; n < block.size(); ++n) {
    sum += double{block[n]} * std::polar(1.0, -2 * std::numbers::pi * bin * n / 1024);
  }
  return Decibels(std::abs(sum) / 1024 * sampleRate / 8192);
}

// Queues a mono packet of noise, in which every bin has a level of its own.
std::vector<float> PlayNoise(sim::AudioEngine& engine, UINT32 frames) {
  std::minstd_rand random(engine.packets.size() + 1);
  std::vector<float> noise(frames);
  for (float& sample : noise) sample = std::uniform_real_distribution(-0.5f, 0.5f)(random);
  engine.Play({}, 1, frames);
  std::ranges::copy(noise, engine.packets.back().samples.begin());
  return noise;
}

TEST_CASE("a tone shows at its own frequency and level in its own channel, whatever its phase") {
  Speakers speakers;
  const auto analysis = speakers.Analysis();
  for (const double phase : {0.0, 0.7, std::numbers::pi / 2, 2.5}) {
    CAPTURE(phase);
    speakers.engine.Play({{kBin21, 0.25, phase}, {kBin213, 0.01, phase}}, 2, 1024);
    const Levels left = Spectrum(analysis, 0, {984, 9984, 5000});
    const Levels right = Spectrum(analysis, 1, {9984, 984, 5000});
    CHECK(Near(left[0], ToneLevel(0.25)));
    CHECK(Near(right[0], ToneLevel(0.01)));
    CHECK(std::max({left[1], left[2], right[1], right[2]}) < -100);
  }
}

TEST_CASE("a steady 10 kHz tone in 10 ms packets reads steadily") {
  Speakers speakers;
  const auto analysis = speakers.Analysis();
  speakers.engine.Play({}, 2);
  for (const double phase : {0.0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8}) {
    speakers.engine.Play({{10000, 0.5, phase}}, 1);
    // The tone lies a third of a bin off, which costs 480 samples 0.35 dB.
    CHECK(Near(Spectrum(analysis, 0, {10000})[0], ToneLevel(0.5, 480) - 0.35, 0.05));
  }
}

TEST_CASE(
    "a tone on a bin's centre reads lower from a packet shorter than a block, by its share of the block") {
  // 937.5 Hz is the centre of bin 20. A whole block holds whole periods of the tone's mirror image at
  // -937.5 Hz, which then adds nothing; a shorter one adds at most 1 / sin(2 pi 20 / 1024) frames' worth.
  const double mirror = 1 / std::sin(2 * std::numbers::pi * 20 / 1024);
  for (const UINT32 packetFrames : {480u, 700u, 1024u, 1500u, 2048u}) {
    CAPTURE(packetFrames);
    Speakers speakers;
    const auto analysis = speakers.Analysis();
    // The stream begins with a block of zeros, and a packet may complete a block that earlier ones began;
    // after a few packets, each one shorter than a block is transformed alone.
    speakers.engine.Play({{937.5, 0.01}}, 6, packetFrames);
    const int frames = std::min<int>(packetFrames, 1024);
    const double tolerance = frames < 1024 ? -Decibels(1 - mirror / frames) : 0.01;
    CHECK(Near(Spectrum(analysis, 0, {937})[0], ToneLevel(0.01, frames), tolerance));
  }
}

TEST_CASE("a request takes the nearest point, and a point the nearest bin") {
  struct Request {
    ULONG frequency;
    int bin;
  };
  const std::map<DWORD, std::vector<Request>> requestsByRate = {
      // Points every 46 Hz up to 23966, bins every 46.875 Hz. The points 1196 and 1242 share a bin.
      {48000,
       {{0, 1},
        {10, 1},
        {46, 1},
        {68, 1},
        {69, 2},
        {92, 2},
        {1196, 26},
        {1242, 26},
        {1288, 27},
        {10000, 213},
        {10005, 214},
        {23942, 510},
        {23966, 511},
        {30000, 511},
        {0xFFFFFFFF, 511}}},
      {44100, {{64, 1}, {65, 2}, {10000, 233}, {22050, 511}}},  // every 43 Hz up to 22016
      {96000, {{93, 1}, {48000, 512}}},                         // every 93 Hz up to 47988
      {32768, {{16384, 511}}},                                  // every 32 Hz, but not half the rate
  };
  for (const auto& [rate, requests] : requestsByRate) {
    Speakers speakers({.channels = 1, .sampleRate = rate});
    const std::vector<float> block = PlayNoise(speakers.engine, 1024);
    std::vector<ULONG> frequencies;
    for (const Request& request : requests) frequencies.push_back(request.frequency);
    const Levels levels = Spectrum(speakers.Analysis(), 0, frequencies);
    for (size_t i = 0; i < requests.size(); ++i) {
      INFO(frequencies[i], " Hz at a rate of ", DWORD{rate});
      CHECK(Near(levels[i], DirectLevel(block, requests[i].bin, rate)));
    }
  }
}

TEST_CASE("the spectrum is that of the newest block, padded with zeros if the packet completes none") {
  Speakers speakers({.channels = 1});
  const auto analysis = speakers.Analysis();
  std::vector<float> stream = PlayNoise(speakers.engine, 480);
  CHECK(Spectrum(analysis, 0, {4692}) == Levels{kSilence});  // the leading block of zeros

  struct Step {
    UINT32 packetFrames;
    int blockStart, blockEnd;
  };
  for (const Step step : {Step{480, 0, 960}, Step{480, 960, 1440}, Step{2500, 2464, 3488},
                          Step{572, 3488, 4512}, Step{1, 4512, 4513}}) {
    CAPTURE(step.blockStart);
    std::ranges::copy(PlayNoise(speakers.engine, step.packetFrames), std::back_inserter(stream));
    const double expected =
        DirectLevel({stream.begin() + step.blockStart, stream.begin() + step.blockEnd}, 100, 48000);
    // A mono stream feeds both spectra.
    CHECK(Near(Spectrum(analysis, 0, {4692})[0], expected));
    CHECK(Near(Spectrum(analysis, 1, {4692})[0], expected));
  }
  CHECK(Peaks(analysis)[1] == kSilence);
}

TEST_CASE(
    "from packets shorter than a block, the first spectrum is silence and each after packet k its own") {
  for (const int frames : {100, 480, 511, 512, 600, 1000}) {
    CAPTURE(frames);
    Speakers speakers({.channels = 1});
    const auto analysis = speakers.Analysis();
    // Packet k is the first, from the second on, that leaves a block unfilled: k n < (k - 1) 1024.
    int k = 2;
    while (k * frames >= (k - 1) * 1024) ++k;
    std::vector<float> stream;
    for (int packet = 1; packet <= k + 2; ++packet) {
      CAPTURE(packet);
      const std::vector<float> noise = PlayNoise(speakers.engine, frames);
      std::ranges::copy(noise, std::back_inserter(stream));
      const float level = Spectrum(analysis, 0, {4692})[0];
      if (packet == 1) {
        // It completes only the leading block of zeros, but its peak is its own.
        CHECK(level == kSilence);
        const float peak = std::abs(std::ranges::max(noise, {}, [](float x) { return std::abs(x); }));
        CHECK(Near(Peaks(analysis)[0], Decibels(peak)));
        continue;
      }
      // Before packet k each completes one whole block of the stream; packet k ends its block early, and
      // after it each packet is a block of its own.
      const int start = packet < k    ? (packet - 2) * 1024
                        : packet == k ? (k - 2) * 1024
                                      : (packet - 1) * frames;
      const int end = packet < k ? (packet - 1) * 1024 : packet * frames;
      CHECK(Near(level, DirectLevel({stream.begin() + start, stream.begin() + end}, 100, 48000)));
    }
  }
}

TEST_CASE("each spectrum is handed out once, and no level exceeds 0 dB") {
  Speakers speakers;
  const auto analysis = speakers.Analysis();
  CHECK(Spectrum(analysis, 0, {984}) == Levels{kSilence});

  speakers.engine.Play({{kBin21, 1.5}, {kBin21, 1.5}}, 1, 1024);
  for (const USHORT channel : {0, 1}) {
    CHECK(Spectrum(analysis, channel, {984}) == Levels{0});
    CHECK(Spectrum(analysis, channel, {984}) == Levels{kSilence});
  }
  CHECK(Peaks(analysis)[0] == 0);
}

TEST_CASE("peaks are the largest magnitudes drained since they were last read") {
  Speakers speakers;
  const auto analysis = speakers.Analysis();
  speakers.engine.Play({{1000, 0.1}, {0, -0.25, std::numbers::pi / 2}}, 1);
  speakers.engine.Play({{1000, 0.5}}, 1);
  speakers.engine.Play({{1000, 0.2}}, 1);
  CHECK(Peaks(analysis) == Levels(8, kSilence));  // it does not drain

  Drain(analysis);
  const Levels peaks = Peaks(analysis);
  CHECK(Near(peaks[0], -6.02));
  CHECK(Near(peaks[1], -12.04));
  CHECK(Peaks(analysis) == Levels(8, kSilence));
}

TEST_CASE("up to eight channels have a peak, and the first two a spectrum") {
  for (const WORD channels : {2, 6, 10}) {
    CAPTURE(channels);
    Speakers speakers({.channels = channels});
    const auto analysis = speakers.Analysis();
    std::vector<sim::Tone> tones;
    for (int channel = 0; channel < channels; ++channel) tones.push_back({3000, 0.02 * (channel + 1)});
    speakers.engine.Play(tones, 1, 1024);

    for (USHORT channel = 0; channel < 8; ++channel) {
      const float level = Spectrum(analysis, channel, {3000})[0];
      CHECK((channel < 2 ? Near(level, ToneLevel(tones[channel].amplitude)) : level == kSilence));
    }
    const Levels peaks = Peaks(analysis);
    for (int channel = 0; channel < 8; ++channel) {
      CHECK((channel < channels ? Near(peaks[channel], Decibels(tones[channel].amplitude))
                                : peaks[channel] == kSilence));
    }
  }
}

TEST_CASE("a packet flagged as silent is silence, whatever it holds and however long it is") {
  Speakers speakers({.channels = 6});
  const auto analysis = speakers.Analysis();
  const std::vector<sim::Tone> tones(6, {kBin21, 0.5});
  for (const UINT32 frames : {480, 100'000}) {
    speakers.engine.Play(tones, 1, 1024);
    Drain(analysis);
    CHECK(Near(Peaks(analysis)[5], -6.02));

    speakers.engine.Play(tones, 1, frames,
                         AUDCLNT_BUFFERFLAGS_SILENT | AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY);
    CHECK(Spectrum(analysis, 1, {984}) == Levels{kSilence});
    CHECK(Peaks(analysis) == Levels(8, kSilence));
  }
}

TEST_CASE("the drain rides out a few refused packets and gives up on a stream that keeps failing") {
  Speakers speakers;
  Signal playing;
  speakers.engine.onRenderStart = [&] { playing.Set(); };
  const auto analysis = speakers.Analysis();
  REQUIRE(playing.Wait());  // from here on, only this thread calls the engine
  speakers.engine.Play({{kBin21, 0.25}}, 1, 1024);

  for (const HRESULT refusal : {AUDCLNT_E_BUFFER_ERROR, AUDCLNT_S_BUFFER_EMPTY}) {
    speakers.engine.refusal = refusal;
    speakers.engine.refusedBuffers = 1000;
    CHECK(Spectrum(analysis, 0, {984}) == Levels{kSilence});
  }

  speakers.engine.refusedBuffers = 3;
  speakers.client.machine.faults.FailCall(2);  // GetNextPacketSize, which ends the drain at once
  CHECK(Spectrum(analysis, 0, {984}) == Levels{kSilence});
  CHECK(Near(Spectrum(analysis, 0, {984})[0], ToneLevel(0.25)));
}

TEST_CASE("bad arguments are refused before anything is drained") {
  Speakers speakers;
  const auto analysis = speakers.Analysis();
  speakers.engine.Play({{1000, 0.5}}, 1);
  ULONG frequency = 1000;
  float level = 1;
  CHECK(speakers.endpoint->get_AnalysisData(nullptr) == E_POINTER);
  CHECK(analysis->GetPeaks(nullptr) == E_POINTER);
  CHECK(analysis->GetSpectralData(8, 1, nullptr, nullptr) == E_INVALIDARG);
  CHECK(analysis->GetSpectralData(0, 1, nullptr, &level) == E_POINTER);
  CHECK(analysis->GetSpectralData(0, 1, &frequency, nullptr) == E_POINTER);
  CHECK(Peaks(analysis)[0] == kSilence);
  CHECK(analysis->GetSpectralData(0, 0, &frequency, &level) == S_OK);
  CHECK(level == 1);
}

TEST_CASE("the loopback stream is 32-bit float, or the creation fails") {
  struct Case {
    WORD bits;
    bool isFloat, extensible, usable;
  };
  for (const Case mix :
       {Case{32, true, false, true}, Case{16, false, true, true}, Case{24, false, true, true},
        Case{16, false, false, false}, Case{32, false, false, false}, Case{64, true, true, false},
        Case{64, true, false, false}}) {
    INFO(mix.bits, " bits, float ", mix.isFloat, ", extensible ", mix.extensible);
    Speakers speakers({6, 44100, mix.bits, mix.isFloat, mix.extensible});
    if (mix.usable) {
      speakers.Analysis();
      CHECK(speakers.engine.loopback.format == sim::MixFormat{6, 44100, 32, true, mix.extensible}.ToBytes());
      CHECK(speakers.engine.render.format == speakers.engine.format.ToBytes());
    } else {
      CHECK(speakers.Refusal() == AUDCLNT_E_UNSUPPORTED_FORMAT);
    }
  }
}

TEST_CASE("a sample rate too low for a single point gives no spectrum") {
  Speakers speakers({.sampleRate = 1000});
  speakers.engine.Play({{100, 0.5}}, 1, 1024);
  CHECK(Spectrum(speakers.Analysis(), 0, {100}) == Levels{kSilence});
}

TEST_CASE("silence plays on a thread of its own, which ends promptly with the object") {
  Speakers speakers;
  sim::AudioEngine& engine = speakers.engine;
  Signal playing;
  UniqueHandle thread;
  engine.onRenderStart = [&] {
    thread.reset(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
    playing.Set();
  };
  speakers.endpoint.Reset();
  const long references = sim::liveReferences;
  auto analysis = Get(speakers.client.Open(speakers.device), &IKVLEndpointInfo2::get_AnalysisData);
  REQUIRE(playing.Wait());

  CHECK(engine.loopback.running);
  CHECK(engine.loopback.flags == 0x20000);
  CHECK(engine.loopback.duration == engine.kDefaultPeriod);
  CHECK(engine.render.flags == 0);
  CHECK((engine.rendered == Bytes(48000 * 2 * 4)));
  CHECK(WaitForSingleObject(thread.get(), 100) == WAIT_TIMEOUT);
  CHECK(speakers.client.dll.Call("DllCanUnloadNow") == S_FALSE);

  CHECK(FinishesPromptly([&] { analysis.Reset(); }));
  CHECK(WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0);
  CHECK_FALSE(engine.loopback.running);
  CHECK(sim::liveReferences.load() == references);
}

TEST_CASE("a render buffer of no frames, at 0 Hz, is started without being filled") {
  Speakers speakers({.sampleRate = 0});
  Signal playing;
  speakers.engine.onRenderStart = [&] { playing.Set(); };
  auto analysis = speakers.Analysis();
  REQUIRE(playing.Wait());
  CHECK(Spectrum(analysis, 0, {100}) == Levels{kSilence});
  CHECK(Peaks(analysis) == Levels(8, kSilence));
  CHECK(FinishesPromptly([&] { analysis.Reset(); }));
}

TEST_CASE("a failure to open the loopback stream is passed on, a failure to play is not, and neither leaks") {
  Speakers speakers;
  sim::FaultPlan& faults = speakers.client.machine.faults;
  speakers.Analysis();  // COM keeps a few handles from its first use on another thread
  const long references = sim::liveReferences;
  const int handles = CountHandles();

  long call = 0;
  // The enumerator, the device and its activation; then the format, the period, the stream and its service.
  while (++call <= 7) {
    CAPTURE(call);
    faults.FailCall(call);
    CHECK(speakers.Refusal() == (call <= 3 ? E_FAIL : AUDCLNT_E_DEVICE_INVALIDATED));
  }
  do {
    CAPTURE(call);
    faults.FailCall(call++);
    CHECK(FinishesPromptly([&] { speakers.Analysis(); }));
  } while (faults.Struck());
  CHECK(sim::liveReferences.load() == references);
  CHECK(CountHandles() == handles);
}

TEST_CASE("a playback failure words its result in lower-case hexadecimal") {
  CHECK(std::string(HRException(AUDCLNT_E_DEVICE_IN_USE).what()) == "HR error: 0x8889000a");
}

}  // namespace
