/*
 * Turns each tracker argument into the matching text or number argument for FormatTextList, which
 * builds the result; one default-made entry follows them but is not counted.
 */
#include "foundation/error_tracker_format.h"

#include <vector>

#include "foundation/text_format.h"

namespace qrx {

std::u16string FormatTrackerText(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::vector<TextFormatArg> list;
  list.reserve(args.size() + 1);
  for (const FormatArg& arg : args) {
    list.push_back(arg.IsText() ? MakeTextFormatArg(arg.Text()) : MakeTextFormatArg(arg.Number()));
  }
  list.push_back(TextFormatArg{});
  return FormatTextList(format, list.data(), args.size());
}

}  // namespace qrx
