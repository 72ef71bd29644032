// Every single-destination point-wise primitive in one uniform shape, with a
// scalar reference, so that the contracts all of them share (region-only
// writes, refusals, operand order) are tested over one table.
#pragma once

#include <cmath>
#include <vector>

#include "platform/primitives/imaging_primitives.h"

namespace primitives_testing {

// a and b are the sources, d the destination; an in-place call takes d as
// its in-out plane and a as its other source.
using UniformCall = IppStatus (*)(const Ipp32f* a, int aStep, const Ipp32f* b, int bStep, Ipp32f* d, int dStep,
                                  IppiSize roi);
// The expected pixel from a, b and d's value before the call.
using Reference = float (*)(float a, float b, float d);

// One row of the table. The call adapter maps the uniform signature onto a real primitive and
// ignores the pointers that primitive does not take. readsA and readsB say which sources it really
// reads, so tests can skip null-pointer and step cases for operands the primitive never sees.
struct PointwiseCall {
  const char* name;
  UniformCall call;
  Reference reference;
  // False for the in-place constant forms, Exp_I, Ln_I and Threshold_I, which take only d.
  bool readsA;
  bool readsB;
  // Exp and Ln get 2 ulps because their reference is computed in double and rounded to float;
  // every other call must match its reference bit for bit.
  int ulps;  // tolerance against the reference; 0 means identical bits
};

constexpr float kC = 0.7f;  // the constant of the constant forms
// Threshold bounds: a value below -0.25 becomes -9 and one above 0.5 becomes 9. A value of exactly
// 0.5 stays 0.5, because only a value strictly greater than kHigh is replaced.
constexpr float kLow = -0.25f, kLowValue = -9.0f, kHigh = 0.5f, kHighValue = 9.0f;

inline const std::vector<PointwiseCall>& PointwiseCalls() {
  // For two-source calls the reference is b op a, so Sub gives b - a and Div gives b / a, with a
  // as subtrahend and divisor. In-place forms give d op a. The DivC references multiply by 1/kC
  // with 0 ulps allowed, so those primitives must produce the bits of that reciprocal product, not
  // of a true division. The table is a function-local static, built once on first use.
  static const std::vector<PointwiseCall> calls = {
      {"Copy", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                  IppiSize r) { return ippiCopy_32f_C1R(a, as, d, ds, r); },
       [](float a, float, float) { return a; }, true, false, 0},
      {"AddC_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds,
                    IppiSize r) { return ippiAddC_32f_C1IR(kC, d, ds, r); },
       [](float, float, float d) { return d + kC; }, false, false, 0},
      {"SubC_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds,
                    IppiSize r) { return ippiSubC_32f_C1IR(kC, d, ds, r); },
       [](float, float, float d) { return d - kC; }, false, false, 0},
      {"MulC_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds,
                    IppiSize r) { return ippiMulC_32f_C1IR(kC, d, ds, r); },
       [](float, float, float d) { return d * kC; }, false, false, 0},
      {"DivC_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds,
                    IppiSize r) { return ippiDivC_32f_C1IR(kC, d, ds, r); },
       [](float, float, float d) { return d * (1.0f / kC); }, false, false, 0},
      {"AddC", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                  IppiSize r) { return ippiAddC_32f_C1R(a, as, kC, d, ds, r); },
       [](float a, float, float) { return a + kC; }, true, false, 0},
      {"SubC", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                  IppiSize r) { return ippiSubC_32f_C1R(a, as, kC, d, ds, r); },
       [](float a, float, float) { return a - kC; }, true, false, 0},
      {"MulC", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                  IppiSize r) { return ippiMulC_32f_C1R(a, as, kC, d, ds, r); },
       [](float a, float, float) { return a * kC; }, true, false, 0},
      {"DivC", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                  IppiSize r) { return ippiDivC_32f_C1R(a, as, kC, d, ds, r); },
       [](float a, float, float) { return a * (1.0f / kC); }, true, false, 0},
      {"Add_I", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                   IppiSize r) { return ippiAdd_32f_C1IR(a, as, d, ds, r); },
       [](float a, float, float d) { return d + a; }, true, false, 0},
      {"Sub_I", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                   IppiSize r) { return ippiSub_32f_C1IR(a, as, d, ds, r); },
       [](float a, float, float d) { return d - a; }, true, false, 0},
      {"Mul_I", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                   IppiSize r) { return ippiMul_32f_C1IR(a, as, d, ds, r); },
       [](float a, float, float d) { return d * a; }, true, false, 0},
      {"Add", [](const Ipp32f* a, int as, const Ipp32f* b, int bs, Ipp32f* d, int ds,
                 IppiSize r) { return ippiAdd_32f_C1R(a, as, b, bs, d, ds, r); },
       [](float a, float b, float) { return b + a; }, true, true, 0},
      {"Sub", [](const Ipp32f* a, int as, const Ipp32f* b, int bs, Ipp32f* d, int ds,
                 IppiSize r) { return ippiSub_32f_C1R(a, as, b, bs, d, ds, r); },
       [](float a, float b, float) { return b - a; }, true, true, 0},
      {"Mul", [](const Ipp32f* a, int as, const Ipp32f* b, int bs, Ipp32f* d, int ds,
                 IppiSize r) { return ippiMul_32f_C1R(a, as, b, bs, d, ds, r); },
       [](float a, float b, float) { return b * a; }, true, true, 0},
      {"Div", [](const Ipp32f* a, int as, const Ipp32f* b, int bs, Ipp32f* d, int ds,
                 IppiSize r) { return ippiDiv_32f_C1R(a, as, b, bs, d, ds, r); },
       [](float a, float b, float) { return b / a; }, true, true, 0},
      {"Exp_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds,
                   IppiSize r) { return ippiExp_32f_C1IR(d, ds, r); },
       [](float, float, float d) { return static_cast<float>(std::exp(static_cast<double>(d))); }, false, false, 2},
      {"Ln_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds,
                  IppiSize r) { return ippiLn_32f_C1IR(d, ds, r); },
       [](float, float, float d) { return static_cast<float>(std::log(static_cast<double>(d))); }, false, false, 2},
      {"Ln", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds,
                IppiSize r) { return ippiLn_32f_C1R(a, as, d, ds, r); },
       [](float a, float, float) { return static_cast<float>(std::log(static_cast<double>(a))); }, true, false, 2},
      {"Threshold", [](const Ipp32f* a, int as, const Ipp32f*, int, Ipp32f* d, int ds, IppiSize r) {
         // LTValGTVal takes both bounds and both replacement values at once; the source is a and
         // the result goes to d.
         return ippiThreshold_LTValGTVal_32f_C1R(a, as, d, ds, r, kLow, kLowValue, kHigh, kHighValue);
       },
       [](float a, float, float) { return a < kLow ? kLowValue : a > kHigh ? kHighValue : a; }, true, false, 0},
      {"Threshold_I", [](const Ipp32f*, int, const Ipp32f*, int, Ipp32f* d, int ds, IppiSize r) {
         // The in-place form reads and writes d, so a is ignored and readsA is false.
         return ippiThreshold_LTValGTVal_32f_C1IR(d, ds, r, kLow, kLowValue, kHigh, kHighValue);
       },
       [](float, float, float d) { return d < kLow ? kLowValue : d > kHigh ? kHighValue : d; }, false, false, 0},
  };
  // Returns the static table, which lives for the whole run.
  return calls;
}

}  // namespace primitives_testing
