#include "dspmath/FftPow2.h"

#include <array>
#include <numbers>
#include <utility>

namespace {

constexpr size_t kFirstPassLength = 8;
constexpr size_t kFirstStageLength = 2 * kFirstPassLength;

// Four floats that go through the same arithmetic, which the compiler does in one vector register.
struct Lanes {
  static constexpr size_t kCount = 4;

  static Lanes Load(std::span<const float, kCount> from) { return {from[0], from[1], from[2], from[3]}; }
  void Store(std::span<float, kCount> to) const { to[0] = a, to[1] = b, to[2] = c, to[3] = d; }
  Lanes Reversed() const { return {d, c, b, a}; }

  friend Lanes operator+(Lanes x, Lanes y) { return {x.a + y.a, x.b + y.b, x.c + y.c, x.d + y.d}; }
  friend Lanes operator-(Lanes x, Lanes y) { return {x.a - y.a, x.b - y.b, x.c - y.c, x.d - y.d}; }
  friend Lanes operator*(Lanes x, Lanes y) { return {x.a * y.a, x.b * y.b, x.c * y.c, x.d * y.d}; }

  float a, b, c, d;
};

template <typename Float>
std::span<Float, Lanes::kCount> LanesAt(std::span<Float> values, size_t index) {
  return values.subspan(index).template first<Lanes::kCount>();
}

// Good to double precision up to pi/2. std::sin cannot run at compile time.
constexpr double Sine(double angle) {
  double term = angle;
  double sum = angle;
  for (int n = 2; n < 24; n += 2) {
    term *= -angle * angle / (n * (n + 1));
    sum += term;
  }
  return sum;
}

// cos(2 pi k / L) and -sin(2 pi k / L) for k = 1 ... L/4 of each stage length L, one stage after another.
struct TwiddleTable {
  static constexpr size_t StageStart(size_t length) { return (length - kFirstStageLength) / 4; }

  constexpr TwiddleTable() {
    size_t next = 0;
    for (size_t length = kFirstStageLength; length <= kMaxPow2FftSize; length *= 2) {
      const double step = 2 * std::numbers::pi / static_cast<double>(length);
      for (size_t k = 1; k <= length / 4; ++k, ++next) {
        cosines[next] = static_cast<float>(Sine(step * static_cast<double>(length / 4 - k)));
        sines[next] = static_cast<float>(-Sine(step * static_cast<double>(k)));
      }
    }
  }

  std::array<float, (2 * kMaxPow2FftSize - kFirstStageLength) / 4> cosines{}, sines{};
};

constexpr TwiddleTable kTwiddles;

void Permute(std::span<const FftSwapList::Pair> pairs, std::span<float> data) {
  for (const auto [low, high] : pairs) std::swap(data[low], data[high]);
}

// The transform of eight values in bit-reversed order.
void FirstPass(std::span<float, kFirstPassLength> x, float scale) {
  constexpr float kSqrtHalf = 0.70710677f;
  const float sum01 = x[0] + x[1], difference01 = x[0] - x[1];
  const float sum23 = x[2] + x[3], difference23 = x[2] - x[3];
  const float sum45 = x[4] + x[5], difference45 = x[4] - x[5];
  const float sum67 = x[6] + x[7], difference67 = x[6] - x[7];
  const float u = kSqrtHalf * (difference45 - difference67);
  const float v = kSqrtHalf * (difference45 + difference67);
  x[0] = scale * ((sum01 + sum23) + (sum45 + sum67));
  x[1] = scale * (difference01 + u);
  x[2] = scale * (sum01 - sum23);
  x[3] = scale * (difference01 - u);
  x[4] = scale * ((sum01 + sum23) - (sum45 + sum67));
  x[5] = scale * (v - difference23);
  x[6] = scale * (sum45 - sum67);
  x[7] = scale * (v + difference23);
}

// Merges the transforms of the even and the odd samples, in the two halves of x, into that of all of them.
void MergeHalves(std::span<float> x, std::span<const float> cosines, std::span<const float> sines) {
  const size_t half = x.size() / 2;
  const size_t quarter = x.size() / 4;
  const float evenMean = x[0], oddMean = x[half];
  const float evenNyquist = x[quarter], oddNyquist = x[half + quarter];

  for (size_t k = 1; k < quarter; k += Lanes::kCount) {
    const size_t mirror = half - k - (Lanes::kCount - 1);
    const Lanes c = Lanes::Load(LanesAt(cosines, k - 1));
    const Lanes s = Lanes::Load(LanesAt(sines, k - 1));
    const Lanes evenCos = Lanes::Load(LanesAt(x, k));
    const Lanes evenSin = Lanes::Load(LanesAt(x, mirror)).Reversed();
    const Lanes oddCos = Lanes::Load(LanesAt(x, half + k));
    const Lanes oddSin = Lanes::Load(LanesAt(x, half + mirror)).Reversed();
    const Lanes turnedCos = s * oddSin + c * oddCos;
    const Lanes turnedSin = c * oddSin - s * oddCos;
    (evenCos + turnedCos).Store(LanesAt(x, k));
    (evenCos - turnedCos).Reversed().Store(LanesAt(x, mirror));
    (turnedSin - evenSin).Store(LanesAt(x, half + k));
    (turnedSin + evenSin).Reversed().Store(LanesAt(x, half + mirror));
  }

  x[0] = evenMean + oddMean;
  x[half] = evenMean - oddMean;
  // These two are right as they were. The loop runs over them only to fill its last lane.
  x[quarter] = evenNyquist;
  x[half + quarter] = oddNyquist;
}

// The scale is a power of two, so applying it once, at the start, rounds no differently than halving at each
// stage would.
void TransformPermuted(std::span<float> data, float scale) {
  for (size_t start = 0; start < data.size(); start += kFirstPassLength) {
    FirstPass(data.subspan(start).first<kFirstPassLength>(), scale);
  }
  for (size_t length = kFirstStageLength; length <= data.size(); length *= 2) {
    const auto cosines = std::span(kTwiddles.cosines).subspan(TwiddleTable::StageStart(length));
    const auto sines = std::span(kTwiddles.sines).subspan(TwiddleTable::StageStart(length));
    for (size_t start = 0; start < data.size(); start += length) {
      MergeHalves(data.subspan(start, length), cosines, sines);
    }
  }
}

}  // namespace

void RealFftPow2(const FftSwapList& swapList, std::span<float> data) {
  Permute(swapList.Pairs(), data);
  TransformPermuted(data, 1 / static_cast<float>(data.size()));
}

void RealDft16(std::span<float, 16> data) {
  static constexpr std::array<FftSwapList::Pair, 6> kPairs{
      {{1, 8}, {2, 4}, {3, 12}, {5, 10}, {7, 14}, {11, 13}}};
  Permute(kPairs, data);
  TransformPermuted(data, 1);
}
