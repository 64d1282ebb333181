#include "model/Text.h"

#include <oleauto.h>

#include <algorithm>
#include <span>

namespace {

// Each byte is the character of that number, up to the first zero.
std::span<const unsigned char> Latin1(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

template <class Char>
bool EqualIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  // Names share long prefixes, so a difference shows sooner from the end.
  return std::equal(a.rbegin(), a.rend(), b.rbegin(), b.rend(),
                    [](Char x, Char y) { return x == y || FoldCase(x) == FoldCase(y); });
}

}  // namespace

std::wstring ToWideString(std::string_view text) {
  const auto characters = Latin1(text);
  return std::wstring(characters.begin(), characters.end());
}

std::string ToNarrowString(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  if (std::ranges::any_of(text, [](wchar_t character) { return character > 0xFF; })) return {};
  return std::string(text.begin(), text.end());
}

bool NarrowToWideString(const char* text, std::wstring& wide) {
  wide = ToWideString(text);
  return !wide.empty();
}

bool WideToNarrowString(const wchar_t* text, std::string& narrow) {
  narrow = ToNarrowString(text);
  return !narrow.empty();
}

std::wstring ToUpperCase(std::wstring text) {
  for (wchar_t& character : text) {
    if (character >= L'a' && character <= L'z') character -= L'a' - L'A';
  }
  return text;
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) { return EqualIgnoringCase(a, b); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return EqualIgnoringCase(a, b); }

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const auto [x, y] =
      std::ranges::mismatch(a, b, [](char p, char q) { return p == q || FoldCase(p) == FoldCase(q); });
  if (x == a.end() || y == b.end()) return (x != a.end()) - (y != b.end());
  return FoldCase<unsigned char>(*x) - FoldCase<unsigned char>(*y);
}

bool EqualsWideString(const std::wstring& a, const wchar_t* b) { return a == b; }

std::wstring_view BstrText(BSTR text) { return {text, SysStringLen(text)}; }

HRESULT CopyToBstr(const std::wstring& text, BSTR* result) {
  if (!result) return E_POINTER;
  *result = SysAllocString(text.c_str());
  return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT CopyNarrowToBstr(const std::string& text, BSTR* result) {
  if (!result) return E_POINTER;
  const auto characters = Latin1(text);
  *result = SysAllocStringLen(nullptr, static_cast<UINT>(characters.size()));
  if (!*result) return E_OUTOFMEMORY;
  std::ranges::copy(characters, *result);
  return S_OK;
}
