// iconv has the Windows code pages as "CP874", "CP932", ...; one converter
// per direction and code page is opened on first use and kept.
#include "qrxsfx/code_page_text.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>

namespace qrxsfx {
namespace {

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (Ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Appends all of `in` converted, or nothing when something has no exact
  // counterpart (iconv counts inexact conversions in its result).
  bool Convert(std::string_view in, std::string& out) {
    if (!Ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    std::string converted;
    char buffer[256];
    for (bool flushing = false;;) {
      char* target = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t result =
          flushing ? iconv(cd_, nullptr, nullptr, &target, &room) : iconv(cd_, &source, &left, &target, &room);
      converted.append(buffer, static_cast<std::size_t>(target - buffer));
      if (result == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) continue;
        return false;
      }
      if (result != 0) return false;
      if (flushing) break;
      flushing = true;
    }
    out += converted;
    return true;
  }

 private:
  iconv_t cd_;
};

Iconv& Converter(unsigned codePage, bool toCodePage) {
  static std::map<std::pair<unsigned, bool>, std::unique_ptr<Iconv>> converters;
  std::unique_ptr<Iconv>& c = converters[{codePage, toCodePage}];
  const std::string name = "CP" + std::to_string(codePage);
  if (!c) c = toCodePage ? std::make_unique<Iconv>(name, "UTF-8") : std::make_unique<Iconv>("UTF-8", name);
  return *c;
}

}  // namespace

bool EncodeInCodePage(unsigned codePage, std::string_view utf8, std::string& out) {
  return Converter(codePage, true).Convert(utf8, out);
}

bool DecodeCodePage(unsigned codePage, std::string_view bytes, std::string& utf8) {
  return Converter(codePage, false).Convert(bytes, utf8);
}

}  // namespace qrxsfx
