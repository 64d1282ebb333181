#include "dspmath/FftPrimeFactor.h"

#include <algorithm>
#include <array>
#include <complex>

#include "dspmath/FftPow2.h"

// With coprime factors, a transform splits into those of the columns and the rows of a matrix, with no
// twiddle factors between them. A column's transform is left as [X0, Re X1 ... Re XH, Im XH ... Im X1].

namespace {

using Complex = std::complex<float>;

// Five real values give bins 0 to 2; the other two are their conjugates.
std::array<Complex, 3> RealDft5(const std::array<float, 5>& x) {
  const float sum14 = x[1] + x[4], difference14 = x[1] - x[4];
  const float sum23 = x[2] + x[3], difference23 = x[2] - x[3];
  // The cosines of 72 and 144 degrees are -1/4 +- sqrt(5)/4, and their sines share one product.
  const float centre = x[0] - 0.25f * (sum14 + sum23);
  const float spread = 0.559017f * (sum14 - sum23);
  const float shared = -0.95105654f * (difference14 + difference23);
  return {Complex(x[0] + (sum14 + sum23)), Complex(centre + spread, shared + 0.36327127f * difference23),
          Complex(centre - spread, -1.5388417f * difference14 - shared)};
}

// Five complex values, given as their real and their imaginary parts.
std::array<Complex, 5> Dft5(const std::array<float, 5>& real, const std::array<float, 5>& imaginary) {
  const auto timesI = [](Complex z) { return Complex(-z.imag(), z.real()); };
  const auto a = RealDft5(real);
  const auto b = RealDft5(imaginary);
  return {a[0] + timesI(b[0]), a[1] + timesI(b[1]), a[2] + timesI(b[2]),
          std::conj(a[2]) + timesI(std::conj(b[2])), std::conj(a[1]) + timesI(std::conj(b[1]))};
}

template <size_t kBins>
void StoreColumn(const std::array<Complex, kBins>& bins, std::span<float> out, size_t stride) {
  constexpr size_t kRows = 2 * kBins - 1;
  out[0] = bins[0].real();
  for (size_t j = 1; j < kBins; ++j) {
    out[stride * j] = bins[j].real();
    out[stride * (kRows - j)] = bins[j].imag();
  }
}

void Dft5Strided(std::span<const float> in, std::span<float> out, size_t stride) {
  StoreColumn(RealDft5({in[0], in[stride], in[2 * stride], in[3 * stride], in[4 * stride]}), out, stride);
}

// The same split once more, into 3 rows of 5.
void Dft15(std::span<const float> in, std::span<float> out, size_t stride) {
  std::array<float, 5> sums, real, imaginary;
  for (size_t c = 0; c < 5; ++c) {
    const auto x = [&](size_t r) { return in[stride * ((5 * r + 3 * c) % 15)]; };
    const float pair = x(1) + x(2);
    sums[c] = x(0) + pair;
    real[c] = sums[c] - 1.5f * pair;
    imaginary[c] = 0.8660254f * (x(2) - x(1));
  }
  // Bin k lies in row k mod 3 and column k mod 5; row 2 holds the conjugates of row 1.
  const auto row0 = RealDft5(sums);
  const auto row1 = Dft5(real, imaginary);
  StoreColumn(std::array{row0[0], row1[1], std::conj(row1[3]), std::conj(row0[2]), row1[4],
                         std::conj(row1[0]), row0[1], row1[2]},
              out, stride);
}

// Gathers the bins from the transformed rows, of which row j holds real and row kRows - j imaginary parts.
template <size_t kRows, size_t kColumns>
void ReorderPrimeFactorOutput(std::span<const float> rows, std::span<float> out) {
  constexpr size_t kSize = kRows * kColumns;
  constexpr size_t kHalf = kColumns / 2;
  const auto at = [&](size_t row, size_t column) { return rows[kColumns * row + column]; };
  const auto put = [&](size_t row, size_t column, float cosine, float sine) {
    size_t k = column;
    while (k % kRows != row) k += kColumns;
    out[k] = k < kSize / 2 ? cosine : -sine;
    out[kSize - k] = k < kSize / 2 ? sine : cosine;
  };

  out[0] = at(0, 0);
  out[kSize / 2] = at(0, kHalf);
  for (size_t i = 1; i < kHalf; ++i) put(0, i, at(0, i), at(0, kColumns - i));
  for (size_t j = 1; j <= kRows / 2; ++j) {
    const size_t mirror = kRows - j;
    put(j, 0, at(j, 0), -at(mirror, 0));
    put(j, kHalf, at(j, kHalf), -at(mirror, kHalf));
    for (size_t i = 1; i < kHalf; ++i) {
      const float a = at(j, i), b = at(j, kColumns - i);
      const float c = at(mirror, i), d = at(mirror, kColumns - i);
      put(j, i, a + d, b - c);
      put(mirror, i, a - d, b + c);
    }
  }
}

// scale is what the row transforms leave of 1/N.
template <size_t kRows, size_t kColumns>
void PrimeFactorFft(const FftSpec& spec, std::span<float> data, float scale) {
  constexpr size_t kSize = kRows * kColumns;
  constexpr auto kColumnDft = kRows == 5 ? Dft5Strided : Dft15;
  const std::span<float> work(spec.workArea, kSize);

  for (size_t r = 0; r < kRows; ++r) {
    for (size_t c = 0; c < kColumns; ++c) work[kColumns * r + c] = data[(kColumns * r + kRows * c) % kSize];
  }
  for (size_t c = 0; c < kColumns; ++c) kColumnDft(work.subspan(c), data.subspan(c), kColumns);

  std::ranges::copy(data, work.begin());
  for (size_t r = 0; r < kRows; ++r) {
    const auto row = work.subspan(kColumns * r).first<kColumns>();
    if constexpr (kColumns == 16) {
      RealDft16(row);
    } else {
      RealFftPow2(*spec.swapList, row);
    }
  }

  ReorderPrimeFactorOutput<kRows, kColumns>(work, data);
  for (float& value : data) value *= scale;
}

}  // namespace

void RealFft160(const FftSpec& spec, std::span<float> data) { PrimeFactorFft<5, 32>(spec, data, 0.2f); }
void RealFft240(const FftSpec& spec, std::span<float> data) {
  PrimeFactorFft<15, 16>(spec, data, 0.004166667f);
}
void RealFft320(const FftSpec& spec, std::span<float> data) { PrimeFactorFft<5, 64>(spec, data, 0.2f); }
void RealFft480(const FftSpec& spec, std::span<float> data) {
  PrimeFactorFft<15, 32>(spec, data, 0.06666667f);
}
