// A MessageSink for tests: records every line, pump and box, and answers
// boxes with a preset answer.
#pragma once

#include <string>
#include <vector>

#include "foundation/message_sink.h"

namespace qrx::test {

struct RecordedBox {
  std::u16string text;
  std::u16string caption;
  std::uint32_t style;
};

class RecordingSink final : public MessageSink {
 public:
  void AppendErrorLine(std::u16string_view line) override { lines.emplace_back(line); }
  void PumpOneMessage() override { ++pumps; }
  int ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override {
    boxes.push_back({std::u16string(text), std::u16string(caption), style});
    return answer;
  }

  std::vector<std::u16string> lines;
  std::vector<RecordedBox> boxes;
  int pumps = 0;
  int answer = kBoxAnswerOk;
};

}  // namespace qrx::test
