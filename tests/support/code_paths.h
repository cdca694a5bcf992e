// Runs a test body on each code path the processor-feature switch chooses:
// the processor's instructions where it has them (AES, SHA, carry-less
// multiply, BMI2), then the portable code that ForcePortableCode forces.
#pragma once

#include <gtest/gtest.h>

#include "foundation/cpu_features.h"

namespace qrx::test {

template <typename Body>
void OnEveryCodePath(Body&& body) {
  for (bool portable : {false, true}) {
    SCOPED_TRACE(portable ? "portable code" : "the processor's instructions");
    ForcePortableCode(portable);
    body();
  }
  ForcePortableCode(false);
}

}  // namespace qrx::test
