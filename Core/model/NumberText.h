#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers as text and back, the same whatever C locale the host has chosen.

std::string NumberToText(long number);
std::string NumberToText(float number);   // nine significant digits
std::string NumberToText(double number);  // seventeen

// The whole text must be the number, without blanks around it.
std::optional<int> TextToInt(const std::string& text);
std::optional<float> TextToFloat(const std::string& text);

// The number that a text starts with, after any white space.
std::optional<int> LeadingInteger(std::string_view text);
std::optional<double> LeadingDecimal(std::string_view text);
