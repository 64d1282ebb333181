#include "dspmath/FixedPoint.h"

#include <doctest/doctest.h>

#include <array>

#include "dspmath/FixedCoefficientBlock.h"

TEST_SUITE_BEGIN("dspmath");

TEST_CASE("fixed point rounds half away from zero and saturates") {
  const struct {
    double value;
    int integerBits;
    int16_t word;
  } cases[] = {{0.5, 1, 16384}, {1.0, 1, 32767},      {-1.0, 1, -32768},     {-1.5, 1, -32768},
               {1.0, 4, 4096},  {-0.3, 2, -4915},     {-0.00001, 1, 0},      {2.5, 16, 3},
               {-2.5, 16, -3},  {2.49, 16, 2},        {-2.49, 16, -2},       {-0.0, 1, 0},
               {NAN, 1, 0},     {INFINITY, 1, 32767}, {-INFINITY, 1, -32768}};
  for (const auto& c : cases) {
    CAPTURE(c.value);
    CHECK(ToFixedPoint<int16_t>(c.value, c.integerBits) == c.word);
  }
  CHECK(ToFixedPoint<int32_t>(0.25, 0) == 1 << 30);
  CHECK(ToFixedPoint<int32_t>(1.0, 1) == INT32_MAX);
  CHECK(ToFixedPoint<int32_t>(-1.0, 1) == INT32_MIN);
  CHECK(ToFixedPoint<int32_t>(1.9952623f, 9) == 16737473);
  CHECK(ToFixedPoint<int32_t>(2147483645.5, 32) == 2147483646);
  CHECK(ToFixedPoint<int32_t>(NAN, 1) == 0);
}

TEST_CASE("IntegerBitsFor counts the sign, and one bit more for a positive power of two") {
  const struct {
    float x;
    int32_t bits;
  } cases[] = {{0, 0}, {1e-9f, 0}, {0.3f, 0}, {0.5f, 1}, {0.9f, 1},  {1, 2},   {1.9f, 2},    {2, 3},
               {4, 4}, {100, 8},   {-1, 1},   {-2, 2},   {-2.1f, 3}, {NAN, 0}, {INFINITY, 0}};
  for (const auto& c : cases) {
    CAPTURE(c.x);
    CHECK(IntegerBitsFor(c.x) == c.bits);
  }
}

TEST_CASE("each section is packed with the shift of its largest coefficient") {
  const std::array<float, 16> cascade = {0.25f,  -0.3f,  0,      -1,     0.5f,    //
                                         0.125f, 0.25f,  0.5f,   0,      -0.25f,  //
                                         0.25f,  -0.25f, 0.125f, 0.375f, 0,      3};
  const std::array<int16_t, 20> expected = {2, 4096,  -4915,  0,     -16384, 8192,   //
                                            1, 4096,  8192,   16384, 0,      -8192,  //
                                            0, 16384, -16384, 8192,  24576,  0,      //
                                            3, 24576};
  for (const int32_t order : {5, 6}) {
    std::array<int16_t, 20> q15{};
    SectionsToQ15(cascade, order, q15);
    CHECK(q15 == expected);
  }

  std::array<int32_t, 20> q31{};
  SectionsToQ31(cascade, 0, q31);
  CHECK(q31 == std::array<int32_t, 20>{});
  SectionsToQ31(cascade, 6, q31);
  for (size_t i = 0; i < q31.size(); ++i) {
    CAPTURE(i);
    // -0.3f is -10066330 / 2^25; the other values fit in 16 bits.
    CHECK(q31[i] == (i == 2 ? -10066330 * 32 : i % 6 == 0 ? expected[i] : expected[i] * 65536));
  }
}

TEST_SUITE_END();
