/*
 * Compares the FFT with a slow DFT in double precision and checks the registry its specs are kept
 * in. A test registers a spec, looks up a handle for the same size and variant, checks the result
 * and only then runs the transform. The registry is shared by all tests, so an object withdraws
 * what a test has added and sets the registry up again.
 */
#include "dspmath/Fft.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Registers specs in dirty, misaligned memory of just the promised size, and withdraws them again.
class Registrations {
 public:
  ~Registrations() {
    for (const Entry& entry : entries_) {
      UnregisterFftSpec(entry.key.size, entry.key.variant);
      CHECK(std::count(entry.memory.end() - kGuard, entry.memory.end(), kDirt) == kGuard);
    }
    InitFftSpecMemory();
  }

  // The entry is stored before the spec is registered, so the destructor also checks the guard of
  // a refused one. For size 32 the vector has 1 + 120 + 16 bytes, and the spec gets the 120 that
  // start at offset 1.
  int32_t Add(uint32_t size, int32_t variant) {
    const auto bytes = static_cast<size_t>(GetFftSpecSize(size));
    entries_.push_back({{size, variant}, std::vector(1 + bytes + kGuard, kDirt)});
    return RegisterFftSpec(std::span(entries_.back().memory).subspan(1, bytes), size, variant);
  }

 private:
  static constexpr int kGuard = 16;
  static constexpr std::byte kDirt{0xFF};
  struct Entry {
    FftKey key;
    std::vector<std::byte> memory;
  };
  std::list<Entry> entries_;
};

// The handle is set up in this object's own memory, so the object must outlive its use. The
// pointer may be used only when the result is 0.
struct Lookup {
  explicit Lookup(const FftKey& key) {
    result = GetFftHandle(handle, std::span(memory).subspan(1), nullptr, nullptr, key);
  }

  alignas(8) std::array<std::byte, 1 + GetFftHandleSize()> memory;
  FftHandle* handle;
  int32_t result;
};

std::vector<float> Noise(size_t count) {
  std::mt19937 random(1);
  std::vector<float> samples(count);
  for (float& sample : samples) sample = static_cast<float>(random() / 2147483648.0 - 1);
  return samples;
}

double ErrorAgainstDirectDft(std::span<const float> in, std::span<const float> out) {
  const size_t size = in.size();
  std::vector<double> cosines(size);
  for (size_t n = 0; n < size; ++n) cosines[n] = std::cos(2 * std::numbers::pi * n / size);
  double worst = 0;
  for (size_t i = 0; i < size; ++i) {
    // The upper half holds the sines, which are cosines a quarter turn late.
    const size_t k = i <= size / 2 ? i : size - i;
    // Three quarters of a turn make a cosine a sine. For 32 points, output 31 belongs to bin 1
    // with phase 24, and at n = 8 the index (8 + 24) % 32 = 0 gives 1, the sine of a quarter turn.
    const size_t phase = i <= size / 2 ? 0 : 3 * size / 4;
    double sum = 0;
    for (size_t n = 0; n < size; ++n) sum += in[n] * cosines[(k * n + phase) % size];
    // std::max would drop a NaN, since comparisons with it are false, so a bad output has to leave
    // at once.
    if (!std::isfinite(out[i])) return INFINITY;
    worst = std::max(worst, std::abs(out[i] - sum / size));
  }
  return worst;
}

}  // namespace

TEST_SUITE_BEGIN("dspmath");

TEST_CASE("the 1024-point FFT is ready from the start and takes overlapping buffers") {
  const Lookup lookup({1024, 1});
  REQUIRE(lookup.result == 0);
  const std::vector<float> original = Noise(1026);
  for (const size_t outStart : {0, 1, 2}) {
    std::vector<float> buffer = original;
    const std::span out = std::span(buffer).subspan(outStart, 1024);
    ExecuteFft(*lookup.handle, std::span(buffer).subspan(1, 1024), out);
    CHECK(ErrorAgainstDirectDft(std::span(original).subspan(1, 1024), out) < 1e-7);
  }
}

TEST_CASE("every FFT size agrees with a direct DFT and stays within its memory") {
  const struct {
    uint32_t size;
    int32_t bytes;
  } cases[] = {{32, 120},   {64, 184},   {128, 312},  {160, 768},   {240, 1008},  {256, 568},
               {320, 1472}, {480, 2048}, {512, 1080}, {1024, 2104}, {2048, 4152}, {4096, 8248}};
  for (const auto& c : cases) {
    CAPTURE(c.size);
    CHECK(GetFftSpecSize(c.size) == c.bytes);
    Registrations registrations;
    // Without this the 1024-point spec that is there from the start would answer for the one under
    // test, as a key already held is accepted without new memory.
    ReleaseFftSpecMemory();
    REQUIRE(registrations.Add(c.size, 1) == 0);
    const Lookup lookup({c.size, 1});
    REQUIRE(lookup.result == 0);

    const std::vector<float> in = Noise(c.size);
    std::vector<float> out(c.size);
    for (int run = 0; run < 2; ++run) {
      ExecuteFft(*lookup.handle, in, out);
      CHECK(ErrorAgainstDirectDft(in, out) < 1e-7);
    }
  }
}

TEST_CASE("the FFT registry holds ten keys without gaps") {
  Registrations registrations;
  const FftKey keys[] = {{32, 0},  {32, 1},  {64, 0},   {64, 1}, {128, 0},
                         {160, 1}, {240, 1}, {1024, 0}, {480, 1}};
  for (const FftKey& key : keys) {
    CHECK(registrations.Add(key.size, key.variant) == 0);
    CHECK(RegisterFftSpec({}, key.size, key.variant) == 0);
  }
  // Nine keys and the 1024-point one that was there before fill the ten places. Withdrawing a key
  // that is not held succeeds but frees no place.
  CHECK(registrations.Add(256, 0) == -999);
  CHECK(UnregisterFftSpec(256, 0) == 0);
  CHECK(registrations.Add(256, 0) == -999);

  const Lookup madeEarlier({32, 0});
  CHECK(UnregisterFftSpec(32, 0) == 0);
  for (const FftKey& key : std::span(keys).subspan(1)) CHECK(Lookup(key).result == 0);
  CHECK(Lookup({32, 0}).result == -996);
  CHECK(registrations.Add(256, 0) == 0);
  CHECK(registrations.Add(512, 0) == -999);

  std::vector<float> data(32, 1);
  // The handle outlives its key, because the spec's memory is still held by the registrations. A
  // constant 1 has a mean of 1 in bin 0 and nothing elsewhere.
  ExecuteFft(*madeEarlier.handle, data, data);
  CHECK(data[0] == 1);
  CHECK(std::ranges::count(data, 0) == 31);
}

TEST_CASE("a spec that cannot be built is not registered") {
  std::vector<std::byte> memory(20000);
  // The memory is ample, so size or variant alone is the cause. 65536 + 64 would pass for 64 if
  // cut to 16 bits.
  for (const FftKey& key :
       {FftKey{0, 1}, {16, 1}, {100, 1}, {8192, 1}, {65536 + 64, 1}, {64, 2}, {64, -1}, {160, 0}}) {
    CAPTURE(key.size);
    CHECK(RegisterFftSpec(memory, key.size, key.variant) < 0);
    CHECK(Lookup(key).result == -996);
  }
  CHECK(GetFftSpecSize(100) == 0);
  CHECK(RegisterFftSpec({}, 64, 1) < 0);
  CHECK(RegisterFftSpec(std::span(memory).first(500), 160, 1) < 0);
}

TEST_CASE("a handle without memory comes from the allocator") {
  alignas(8) std::array<std::byte, 49> pool;
  const FftAllocator fromPool = [](size_t bytes, int32_t flags, void* context, void* contextAgain) {
    CHECK(bytes == 48);
    CHECK(flags == 0);
    CHECK(context == contextAgain);
    return context;
  };
  FftHandle* handle = nullptr;
  REQUIRE(GetFftHandle(handle, {}, fromPool, &pool[1], {1024, 1}) == 0);
  CHECK(static_cast<void*>(handle) == &pool[8]);
  CHECK(handle->size == 1024);

  CHECK(GetFftHandle(handle, {}, fromPool, &pool[1], {1024, 0}) == -996);
  CHECK(handle == nullptr);
  // The allocator returns its context, here null, and that is reported ahead of the unknown key.
  CHECK(GetFftHandle(handle, {}, fromPool, nullptr, {1024, 0}) == -997);
  CHECK(GetFftHandle(handle, {}, nullptr, nullptr, {1024, 1}) == -997);
}

TEST_SUITE_END();
