#pragma once

#include <windows.h>
#include <wtypes.h>

#include <string>
#include <string_view>

// Text is Latin-1 when narrow and UTF-16 when wide. The rules are fixed: they do not follow the C
// locale, which any library in the host can change.

// Both end the result at the first zero character. A wide text with a character above U+00FF has no
// narrow form and gives an empty text.
std::wstring ToWideString(std::string_view text);
std::string ToNarrowString(std::wstring_view text);

// The same conversions; true when the result is not empty.
bool NarrowToWideString(const char* text, std::wstring& wide);
bool WideToNarrowString(const wchar_t* text, std::string& narrow);

// Only the letters A to Z have a case.
template <class Char>
constexpr Char FoldCase(Char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<Char>(character - 'A' + 'a') : character;
}
std::wstring ToUpperCase(std::wstring text);
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Negative, zero or positive, as `a` sorts before, with or after `b`.
int CompareIgnoringCase(std::string_view a, std::string_view b);

bool EqualsWideString(const std::wstring& a, const wchar_t* b);

// All the characters of a BSTR, zeros among them included; empty for a null BSTR.
std::wstring_view BstrText(BSTR text);

// Hands a text to a COM caller: E_POINTER, E_OUTOFMEMORY or S_OK.
HRESULT CopyToBstr(const std::wstring& text, BSTR* result);
HRESULT CopyNarrowToBstr(const std::string& text, BSTR* result);
