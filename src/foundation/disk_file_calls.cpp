// Which table of system calls DiskFile uses.
#include "foundation/disk_file_calls.h"

namespace qrx {
namespace {

const DiskFileCalls* g_replacement = nullptr;

}  // namespace

const DiskFileCalls& ActiveDiskFileCalls() {
  return g_replacement != nullptr ? *g_replacement : SystemDiskFileCalls();
}

ScopedDiskFileCalls::ScopedDiskFileCalls(const DiskFileCalls& calls) : previous_(g_replacement) {
  g_replacement = &calls;
}

ScopedDiskFileCalls::~ScopedDiskFileCalls() { g_replacement = previous_; }

}  // namespace qrx
