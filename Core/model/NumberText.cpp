#include "model/NumberText.h"

#include <boost/lexical_cast.hpp>
#include <charconv>
#include <cmath>

namespace {

template <class Real>
std::string RealToText(Real number) {
  // The cast prints through the C library, whose decimal point is the host's.
  std::string text = boost::lexical_cast<std::string>(number);
  const size_t point = text.find_first_not_of("0123456789+-einfa");
  if (point != text.npos) text[point] = '.';
  return text;
}

template <class Real>
std::optional<Real> ParseReal(std::string_view text) {
  Real number = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
  if (error != std::errc() || end != text.end()) return std::nullopt;
  return number;
}

// Whether a number that no double can hold lies nearer to 0 than 1, that is whether the power of ten
// of its first significant digit is negative. `number` is what from_chars matched, sign and all.
bool IsBelowOne(std::string_view number) {
  const size_t exponentAt = std::min(number.find_first_of("eE"), number.size());
  long long exponent = 0;
  if (exponentAt < number.size()) {
    std::string_view text = number.substr(exponentAt + 1);
    if (text.starts_with('+')) text.remove_prefix(1);
    // No text has the digits to outweigh an exponent this large.
    constexpr long long kBeyondAnyText = 1LL << 62;
    if (std::from_chars(text.begin(), text.end(), exponent).ec != std::errc() || exponent < -kBeyondAnyText ||
        exponent > kBeyondAnyText) {
      return text.starts_with('-');
    }
  }
  const std::string_view mantissa = number.substr(0, exponentAt);
  const auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const auto first = static_cast<long long>(mantissa.find_first_of("123456789"));
  return exponent + (first < point ? point - first - 1 : point - first) < 0;
}

// Takes white space and a sign off the front. Returns -1 or 1, or 0 unless a digit or a point follows.
int TakeSign(std::string_view& text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return text.find_first_of("0123456789.") != 0 ? 0 : negative ? -1 : 1;
}

}  // namespace

std::string NumberToText(long number) { return boost::lexical_cast<std::string>(number); }
std::string NumberToText(float number) { return RealToText(number); }
std::string NumberToText(double number) { return RealToText(number); }

std::optional<int> TextToInt(const std::string& text) {
  int number = 0;
  if (!boost::conversion::try_lexical_convert(text, number)) return std::nullopt;
  return number;
}

// Not a lexical cast: that reads a float through a stream, which switches the whole process's C locale
// for a moment, and leaves it switched when two threads overlap.
std::optional<float> TextToFloat(const std::string& text) {
  const std::string_view digits = std::string_view(text).substr(text.starts_with('+') && text[1] != '-');
  if (const std::optional<float> number = ParseReal<float>(digits)) return number;
  // A number too small for a float, or even for a double, is zero, not a failure.
  double wide = 0;
  const auto [end, error] = std::from_chars(digits.begin(), digits.end(), wide);
  if (end != digits.end()) return std::nullopt;
  if (error == std::errc() && std::abs(wide) < 1) return static_cast<float>(wide);
  if (error == std::errc::result_out_of_range && IsBelowOne(digits)) {
    return digits.starts_with('-') ? -0.0f : 0.0f;
  }
  return std::nullopt;
}

std::optional<int> LeadingInteger(std::string_view text) {
  const int sign = TakeSign(text);
  int number = 0;
  if (sign == 0 || std::from_chars(text.begin(), text.end(), number).ec != std::errc()) return std::nullopt;
  return sign * number;
}

std::optional<double> LeadingDecimal(std::string_view text) {
  const int sign = TakeSign(text);
  double number = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
  if (sign == 0 || error == std::errc::invalid_argument) return std::nullopt;
  if (error == std::errc::result_out_of_range && !IsBelowOne({text.begin(), end})) number = HUGE_VAL;
  return sign * number;
}
