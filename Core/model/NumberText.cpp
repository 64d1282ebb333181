#include "model/NumberText.h"

#include <boost/lexical_cast.hpp>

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

}  // namespace

std::string NumberToText(long number) { return boost::lexical_cast<std::string>(number); }
std::string NumberToText(float number) { return RealToText(number); }
std::string NumberToText(double number) { return RealToText(number); }

std::optional<int> TextToInt(const std::string& text) { return Parse<int>(text); }
std::optional<float> TextToFloat(const std::string& text) { return Parse<float>(text); }
