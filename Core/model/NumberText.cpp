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

template <class Number>
std::optional<Number> Parse(const std::string& text) {
  Number number = 0;
  if (!boost::conversion::try_lexical_convert(text, number)) return std::nullopt;
  return number;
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

std::optional<int> TextToInt(const std::string& text) { return Parse<int>(text); }
std::optional<float> TextToFloat(const std::string& text) { return Parse<float>(text); }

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
  // Out of range with a negative exponent is too small to tell from 0.
  if (error == std::errc::result_out_of_range && std::find(text.begin(), end, '-') == end) number = HUGE_VAL;
  return sign * number;
}
