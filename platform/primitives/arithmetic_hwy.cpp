// Vector kernels of the arithmetic primitives.
#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes the file named here once per Highway target, compiling the
// HWY_NAMESPACE kernels for each.
#define HWY_TARGET_INCLUDE "platform/primitives/arithmetic_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "platform/primitives/pointwise_kernels.h"
#include "platform/primitives/pointwise_loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// There is no division case: DivC reaches here as kMul with the reciprocal already taken.
void ConstOpRowImpl(ConstOp op, const float* s, float c, float* d, size_t n, bool stream) {
  switch (op) {
    case ConstOp::kAdd:
      MapRow(s, d, n, stream, [c](auto tag, auto v) { return hn::Add(v, hn::Set(tag, c)); });
      break;
    case ConstOp::kSub:
      MapRow(s, d, n, stream, [c](auto tag, auto v) { return hn::Sub(v, hn::Set(tag, c)); });
      break;
    case ConstOp::kMul:
      MapRow(s, d, n, stream, [c](auto tag, auto v) { return hn::Mul(v, hn::Set(tag, c)); });
      break;
  }
}

bool PlaneOpRowImpl(PlaneOp op, const float* a, const float* b, float* d, size_t n, bool stream) {
  bool zeroDivisor = false;
  switch (op) {
    case PlaneOp::kAdd:
      MapRow2(a, b, d, n, stream, [](auto, auto va, auto vb) { return hn::Add(va, vb); });
      break;
    case PlaneOp::kSub:
      MapRow2(a, b, d, n, stream, [](auto, auto va, auto vb) { return hn::Sub(va, vb); });
      break;
    case PlaneOp::kMul:
      MapRow2(a, b, d, n, stream, [](auto, auto va, auto vb) { return hn::Mul(va, vb); });
      break;
    case PlaneOp::kDiv:
      // Each vector of divisors is tested for a zero lane (Eq matches -0 too) before dividing; the
      // division runs anyway, and the flag only reports it.
      MapRow2(a, b, d, n, stream, [&zeroDivisor](auto tag, auto va, auto vb) {
        if (!hn::AllFalse(tag, hn::Eq(vb, hn::Zero(tag)))) {
          zeroDivisor = true;
        }
        return hn::Div(va, vb);
      });
      break;
  }
  return zeroDivisor;
}

// Works in place (source and destination both p) with normal stores; zero lanes of x are flagged
// the same way as in kDiv.
bool DivCRevRowImpl(float v, float* p, size_t n) {
  bool zeroDivisor = false;
  MapRow(p, p, n, false, [v, &zeroDivisor](auto tag, auto x) {
    if (!hn::AllFalse(tag, hn::Eq(x, hn::Zero(tag)))) {
      zeroDivisor = true;
    }
    return hn::Div(hn::Set(tag, v), x);
  });
  return zeroDivisor;
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace umbrix_primitives {

// HWY_EXPORT builds the per-target table that HWY_DYNAMIC_DISPATCH picks from at run time.
HWY_EXPORT(ConstOpRowImpl);
HWY_EXPORT(PlaneOpRowImpl);
HWY_EXPORT(DivCRevRowImpl);

void ConstOpRow(ConstOp op, const float* s, float c, float* d, std::size_t n, bool stream) {
  HWY_DYNAMIC_DISPATCH(ConstOpRowImpl)(op, s, c, d, n, stream);
}

bool PlaneOpRow(PlaneOp op, const float* a, const float* b, float* d, std::size_t n, bool stream) {
  return HWY_DYNAMIC_DISPATCH(PlaneOpRowImpl)(op, a, b, d, n, stream);
}

bool DivCRevRow(float v, float* p, std::size_t n) { return HWY_DYNAMIC_DISPATCH(DivCRevRowImpl)(v, p, n); }

}  // namespace umbrix_primitives
#endif  // HWY_ONCE
