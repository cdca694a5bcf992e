// The decoders on the engine's context: the member's input block, storeWindow,
// FlushOutput and the engine callbacks, seen through InflateHost.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/archive_input.h"
#include "engine/engine_callbacks.h"
#include "engine/extraction_context.h"
#include "engine/inflate.h"
#include "engine/inflate_tables.h"
#include "engine/lzma_decoder.h"
#include "engine/member_stages.h"
#include "engine/zip_format.h"

namespace qrx {
namespace {

// The decoder's workspace for the run; frees it and the fixed-code tables when
// the engine ends the run and drops its state.
class DecoderStateOfRun final : public RunScopedState {
 public:
  ~DecoderStateOfRun() override { ReleaseFixedTables(); }
  std::uint8_t* Workspace() {
    if (!workspace_) workspace_.reset(new (std::nothrow) std::uint8_t[kInflateWorkspaceSize]);
    return workspace_.get();
  }

 private:
  std::unique_ptr<std::uint8_t[]> workspace_;
};

class ContextInflateHost final : public InflateHost {
 public:
  ContextInflateHost(ExtractionContext& ctx, DecoderStateOfRun& state) : ctx_(ctx), state_(state) {}

  std::uint8_t* Window() override { return ctx_.storeWindow; }
  std::uint8_t* Workspace() override { return state_.Workspace(); }

  // The rest of the loaded block is one piece; once it is used up, the next byte
  // comes from the member input's refill (one byte, kept here), and the block it
  // loaded is the piece after that.
  bool NextInput(const std::uint8_t** next, const std::uint8_t** end) override {
    if (ctx_.inputCount > 0) {
      *next = ctx_.inputPointer;
      *end = *next + ctx_.inputCount;
      ctx_.inputPointer += ctx_.inputCount;
      ctx_.inputCount = 0;
      pieceEnd_ = *end;
      pieceIsBlock_ = true;
      return true;
    }
    ctx_.inputCount = 0;
    const int byte = TakeMemberByte(ctx_);
    if (byte < 0) return false;
    single_ = static_cast<std::uint8_t>(byte);
    *next = &single_;
    *end = &single_ + 1;
    pieceIsBlock_ = false;
    return true;
  }

  void GiveBackInput(const std::uint8_t* next) override {
    if (!pieceIsBlock_) return;  // at most the one refill byte stays taken
    const std::int64_t unused = pieceEnd_ - next;
    ctx_.inputPointer -= unused;
    ctx_.inputCount += unused;
  }

  void FlushOutput(const std::uint8_t* bytes, std::size_t count) override {
    qrx::FlushOutput(ctx_, bytes, count);
  }
  void OnProgress() override {
    if (ctx_.callbacks == nullptr) return;
    ctx_.callbacks->OnProgress(ProgressPosition(ctx_), ctx_.progressTotal);
  }
  void OnPumpMessages() override {
    if (ctx_.callbacks != nullptr) ctx_.callbacks->OnPumpMessages();
  }
  bool IsCancelRequested() override {
    return ctx_.callbacks != nullptr && ctx_.callbacks->IsCancelRequested();
  }

 private:
  ExtractionContext& ctx_;
  DecoderStateOfRun& state_;
  const std::uint8_t* pieceEnd_ = nullptr;
  bool pieceIsBlock_ = false;
  std::uint8_t single_ = 0;
};

}  // namespace

InflateResult Inflate(ExtractionContext& ctx, bool isDeflate64) {
  if (!ctx.decoderState) ctx.decoderState = std::make_unique<DecoderStateOfRun>();
  ContextInflateHost host(ctx, static_cast<DecoderStateOfRun&>(*ctx.decoderState));
  return Inflate(host, isDeflate64);
}

InflateResult DecodeLzma(ExtractionContext& ctx) {
  if (!ctx.decoderState) ctx.decoderState = std::make_unique<DecoderStateOfRun>();
  ContextInflateHost host(ctx, static_cast<DecoderStateOfRun&>(*ctx.decoderState));
  const bool endMarker = (ctx.localHeader.generalFlags & zip::kFlagLzmaEndMarker) != 0;
  return DecodeLzma(host, static_cast<std::uint64_t>(std::max<std::int64_t>(ctx.memberSize, 0)), endMarker);
}

}  // namespace qrx
