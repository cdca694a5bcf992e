// CompareNoCase and CompareNoCaseN over the system compare.
#include "foundation/text_compare.h"

#include <algorithm>
#include <climits>
#include <string>

#include "foundation/text_char_class.h"
#include "foundation/text_system.h"

namespace qrx {
namespace {

std::u16string_view UpToZero(std::u16string_view text) {
  std::size_t zero = text.find(u'\0');
  return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

bool IsAsciiAlnum(char16_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

int ClampToInt(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  a = UpToZero(a);
  b = UpToZero(b);
  for (std::size_t i = 0;; ++i) {
    char16_t ca = i < a.size() ? a[i] : 0;
    char16_t cb = i < b.size() ? b[i] : 0;
    // From the first place where both texts have some other unit, the system compare decides over
    // all that is left: for "a-1" and "A-2" it gets "-1" and "-2". Taking 2 from its result gives
    // -1, 0 or 1, and turns a failure's 0 into -2.
    if (!IsAsciiAlnum(ca) && !IsAsciiAlnum(cb) && ca != 0 && cb != 0) {
      return SystemCompareNoCase(a.data() + i, ClampToInt(a.size() - i), b.data() + i,
                                 ClampToInt(b.size() - i)) - 2;
    }
    ca = AsciiUpper(ca);
    cb = AsciiUpper(cb);
    // A letter or digit against another kind of unit is decided by value after folding: "a_" sorts
    // after "ab", as 0x5F is above 0x42. A text that has ended gives 0 and sorts first.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int CompareNoCaseN(const char16_t* a, const char16_t* b, std::size_t n) {
  std::size_t la = std::min(std::char_traits<char16_t>::length(a) + 1, n);
  std::size_t lb = std::min(std::char_traits<char16_t>::length(b) + 1, n);
  return SystemCompareNoCase(a, ClampToInt(la), b, ClampToInt(lb)) - 2;
}

int CompareNoCaseN(std::u16string_view a, std::u16string_view b, std::size_t n) {
  // The pointer form reads up to a terminating zero, which a view need not have, so both texts are
  // copied.
  std::u16string ta(UpToZero(a)), tb(UpToZero(b));
  return CompareNoCaseN(ta.c_str(), tb.c_str(), n);
}

}  // namespace qrx
