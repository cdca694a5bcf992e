// Grouped numbers and local time texts over the platform's locale calls.
#include "installer/locale_texts.h"

#include "foundation/file_time.h"

namespace qrx {
namespace {

constexpr int kTimePartUnits = 50;  // each of the date and the time part
constexpr int kSeparatorUnits = 8;  // LOCALE_STHOUSAND allows up to 4 units and a terminator

const LocaleTextCalls* g_replacement = nullptr;

const LocaleTextCalls& ActiveCalls() { return g_replacement != nullptr ? *g_replacement : SystemLocaleTextCalls(); }

// The first character of the user's separator, read once per run; empty when
// the system has none to give.
struct KeptSeparator {
  bool read = false;
  char16_t text[2] = {};
};

KeptSeparator& Separator() {
  static KeptSeparator kept;
  return kept;
}

const char16_t* ThousandsSeparator() {
  KeptSeparator& kept = Separator();
  if (!kept.read) {
    char16_t buffer[kSeparatorUnits] = {};
    if (!ActiveCalls().thousandsSeparator(buffer, kSeparatorUnits)) buffer[0] = 0;
    kept.text[0] = buffer[0];
    kept.text[1] = 0;
    kept.read = true;
  }
  return kept.text;
}

}  // namespace

ScopedLocaleTextCalls::ScopedLocaleTextCalls(const LocaleTextCalls& calls) : previous_(g_replacement) {
  g_replacement = &calls;
  Separator() = KeptSeparator{};
}

ScopedLocaleTextCalls::~ScopedLocaleTextCalls() {
  g_replacement = previous_;
  Separator() = KeptSeparator{};
}

void FormatGroupedNumber(std::uint64_t value, char16_t* out, std::size_t capacity) {
  if (capacity == 0) return;
  char16_t digits[24];
  char16_t* next = digits + 23;
  *next = 0;
  do {
    *--next = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  GroupedNumberFormat format;
  format.thousandsSeparator = ThousandsSeparator();
  const int units = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(capacity);
  const int written = ActiveCalls().formatNumber(next, format, out, units);
  if (written <= 0 || written > units) {
    out[0] = 0;
    return;
  }
  out[written - 1] = 0;
}

std::u16string FileTimeText(std::uint64_t time) {
  if (time == 0) return u"";
  const LocaleTextCalls& calls = ActiveCalls();
  LocalTimeFields local;
  if (!calls.toLocalTime(time / kTimeUnitsPerTick, local)) return u"";
  char16_t date[kTimePartUnits] = {};
  char16_t clock[kTimePartUnits] = {};
  if (calls.formatDate(local, date, kTimePartUnits) <= 0) date[0] = 0;
  if (calls.formatTime(local, clock, kTimePartUnits) <= 0) clock[0] = 0;
  date[kTimePartUnits - 1] = clock[kTimePartUnits - 1] = 0;
  std::u16string text = date;
  text += u' ';
  text += clock;
  return text;
}

}  // namespace qrx
