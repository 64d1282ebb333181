#include "model/ControlPrefix.h"

#include <oleauto.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "model/Text.h"

namespace {

template <class Text>
bool ReplaceAlias(Text& text) {
  constexpr std::string_view kAlias = "HLVSND-";
  constexpr std::string_view kPrefix = "ORVO-";
  const auto found = std::ranges::search(text, kAlias);
  if (found.empty()) return false;
  text.replace(found.begin(), found.end(), kPrefix.begin(), kPrefix.end());
  return true;
}

}  // namespace

bool MapControlPrefix(std::string& text) { return ReplaceAlias(text); }

UniqueBstr MapControlPrefixBstr(BSTR text) {
  std::wstring characters(BstrText(text));
  if (!ReplaceAlias(characters)) return {};
  UniqueBstr mapped(SysAllocStringLen(characters.data(), static_cast<UINT>(characters.size())));
  if (!mapped) throw std::bad_alloc();
  return mapped;
}
