// The point-wise primitives on one 3840x2160 plane, with a plain copy of the
// same plane as the memory yardstick. Threads as the primitives choose them:
// UMBRIX_THREADS=1 (or taskset to one core) for a single thread.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/primitives/imaging_primitives.h"

namespace {

constexpr IppiSize kSize{3840, 2160};
// 8,294,400 pixels; Report scales every count by it.
constexpr int64_t kPixels = int64_t{kSize.width} * kSize.height;

// Owns one single-channel float plane from the IPP allocator, whose rows may be padded out to
// step_ bytes. Copying is deleted so that no two Planes free the same memory.
class Plane {
 public:
  // ippiMalloc writes step_ while data_ is being initialised; step_ is declared before data_, so
  // its default of 0 is applied first and does not overwrite the step afterwards.
  Plane() : data_(ippiMalloc_32f_C1(kSize.width, kSize.height, &step_)) {}
  ~Plane() { ippiFree(data_); }
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;
  Ipp32f* data() { return data_; }
  int step() const { return step_; }
  // Values that keep every primitive on its ordinary path: positive, away
  // from 0 and moderate.
  void Fill(float base, float spread = 0.001f) {
    for (int y = 0; y < kSize.height; ++y) {
      Ipp32f* row = reinterpret_cast<Ipp32f*>(reinterpret_cast<char*>(data_) + static_cast<ptrdiff_t>(y) * step_);
      // (x * 7 + y * 13) % 997 runs from 0 to 996, so with the default spread a base of 0.5 gives
      // values from 0.5 to 1.496; a spread of 0 gives a constant plane.
      for (int x = 0; x < kSize.width; ++x) row[x] = base + spread * static_cast<float>((x * 7 + y * 13) % 997);
    }
  }
  void CopyFrom(const Plane& other) {
    // Copies step_ times the row count in one block, padding included, using this plane's step for
    // both sides.
    std::memcpy(data_, other.data_, static_cast<size_t>(step_) * kSize.height);
  }

 private:
  int step_ = 0;
  Ipp32f* data_;
};

// planesMoved: planes read plus planes written per pass.
void Report(benchmark::State& state, int planesMoved) {
  state.SetItemsProcessed(state.iterations() * kPixels);
  // For example a copy moves two planes: 8,294,400 × 4 × 2 bytes, about 66.4 MB a pass.
  state.SetBytesProcessed(state.iterations() * kPixels * static_cast<int64_t>(sizeof(float)) * planesMoved);
}

template <class Call>
void RunNotInPlace(benchmark::State& state, int sources, Call call) {
  ippStaticInit();
  // a and b are sources and d the destination; d is filled too, so first-touch page faults stay
  // out of the timing.
  Plane a, b, d;
  a.Fill(0.5f);
  // Both sources stay positive and away from 0 (a from 0.5, b from 1.5), so Div and Ln take their
  // ordinary path.
  b.Fill(1.5f);
  d.Fill(0.0f);
  for (auto _ : state) {
    call(a, b, d);
    benchmark::ClobberMemory();
  }
  // The destination counts as one more plane.
  Report(state, sources + 1);
}

// In place. Most calls are run so that repeated passes stay on ordinary
// values (a drift of a constant per pass, or alternating inverse
// constants); e^x and ln x cannot be, so their plane is restored outside
// the timed region, which leaves part of it warm in the cache.
enum class Restore { kNo, kYes };

template <class Call>
void RunInPlace(benchmark::State& state, int otherSources, Restore restore, Call call) {
  ippStaticInit();
  // s is a constant second operand, p the plane changed in place, and original the copy p is
  // restored from.
  Plane s, p, original;
  s.Fill(1.0f, 0.0f);  // Add_I and Sub_I drift by 1 a pass; Mul_I keeps the plane
  original.Fill(0.5f);
  p.CopyFrom(original);
  int64_t pass = 0;
  for (auto _ : state) {
    // The pass number lets a call choose its constant per pass; it counts every timed pass from 0.
    call(s, p, pass++);
    benchmark::ClobberMemory();
    if (restore == Restore::kYes) {
      state.PauseTiming();
      p.CopyFrom(original);
      state.ResumeTiming();
    }
  }
  // p counts twice, once read and once written, besides any other source.
  Report(state, otherSources + 2);
}

void BM_Copy(benchmark::State& state) {
  RunNotInPlace(state, 1, [](Plane& a, Plane&, Plane& d) {
    ippiCopy_32f_C1R(a.data(), a.step(), d.data(), d.step(), kSize);
  });
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();

#define CONST_IN_PLACE(name, fn, value)                                                                      \
  void BM_##name(benchmark::State& state) {                                                             \
    RunInPlace(state, 0, Restore::kNo, [](Plane&, Plane& p, int64_t pass) {                             \
      fn(value(pass), p.data(), p.step(), kSize);                                                       \
    });                                                                                                 \
  }                                                                                                     \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime();
// AddC_I adds and SubC_I subtracts 0.7 each pass, so after 1,000 passes the plane has moved by
// about 700.
float Drift(int64_t) { return 0.7f; }
// Even passes use 0.7 and odd ones 1 / 0.7, so two passes of MulC_I or DivC_I return each value to
// about where it was: 1.0 becomes 0.7, then about 1.0 again.
float Alternate(int64_t pass) { return pass % 2 == 0 ? 0.7f : 1.0f / 0.7f; }
CONST_IN_PLACE(AddC_I, ippiAddC_32f_C1IR, Drift)
CONST_IN_PLACE(SubC_I, ippiSubC_32f_C1IR, Drift)
CONST_IN_PLACE(MulC_I, ippiMulC_32f_C1IR, Alternate)
CONST_IN_PLACE(DivC_I, ippiDivC_32f_C1IR, Alternate)

#define CONST_NOT_IN_PLACE(name, fn)                                                                    \
  void BM_##name(benchmark::State& state) {                                                             \
    RunNotInPlace(state, 1,                                                                             \
                  [](Plane& a, Plane&, Plane& d) { fn(a.data(), a.step(), 0.7f, d.data(), d.step(), kSize); }); \
  }                                                                                                     \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime();
CONST_NOT_IN_PLACE(AddC, ippiAddC_32f_C1R)
CONST_NOT_IN_PLACE(SubC, ippiSubC_32f_C1R)
CONST_NOT_IN_PLACE(MulC, ippiMulC_32f_C1R)
CONST_NOT_IN_PLACE(DivC, ippiDivC_32f_C1R)

#define PLANE_IN_PLACE(name, fn)                                                                        \
  void BM_##name(benchmark::State& state) {                                                             \
    RunInPlace(state, 1, Restore::kNo,                                                                  \
               [](Plane& s, Plane& p, int64_t) { fn(s.data(), s.step(), p.data(), p.step(), kSize); }); \
  }                                                                                                     \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime();
PLANE_IN_PLACE(Add_I, ippiAdd_32f_C1IR)
PLANE_IN_PLACE(Sub_I, ippiSub_32f_C1IR)
PLANE_IN_PLACE(Mul_I, ippiMul_32f_C1IR)

#define PLANE_NOT_IN_PLACE(name, fn)                                                                    \
  void BM_##name(benchmark::State& state) {                                                             \
    RunNotInPlace(state, 2, [](Plane& a, Plane& b, Plane& d) {                                          \
      fn(a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), kSize);                            \
    });                                                                                                 \
  }                                                                                                     \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime();
PLANE_NOT_IN_PLACE(Add, ippiAdd_32f_C1R)
PLANE_NOT_IN_PLACE(Sub, ippiSub_32f_C1R)
PLANE_NOT_IN_PLACE(Mul, ippiMul_32f_C1R)
PLANE_NOT_IN_PLACE(Div, ippiDiv_32f_C1R)

void BM_Exp_I(benchmark::State& state) {
  RunInPlace(state, 0, Restore::kYes, [](Plane&, Plane& p, int64_t) { ippiExp_32f_C1IR(p.data(), p.step(), kSize); });
}
BENCHMARK(BM_Exp_I)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ln_I(benchmark::State& state) {
  RunInPlace(state, 0, Restore::kYes, [](Plane&, Plane& p, int64_t) { ippiLn_32f_C1IR(p.data(), p.step(), kSize); });
}
BENCHMARK(BM_Ln_I)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ln(benchmark::State& state) {
  RunNotInPlace(state, 1, [](Plane& a, Plane&, Plane& d) {
    ippiLn_32f_C1R(a.data(), a.step(), d.data(), d.step(), kSize);
  });
}
BENCHMARK(BM_Ln)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DivCRev(benchmark::State& state) {
  RunInPlace(state, 0, Restore::kNo, [](Plane&, Plane& p, int64_t) {
    // A one-dimensional call over the whole allocation: step / 4 floats per row times the rows,
    // padding included. Each x becomes 1 / x, so every second pass returns p to its values.
    ippsDivCRev_32f_I(1.0f, p.data(), p.step() / 4 * kSize.height);
  });
}
BENCHMARK(BM_DivCRev)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Threshold(benchmark::State& state) {
  RunNotInPlace(state, 1, [](Plane& a, Plane&, Plane& d) {
    // Values below 0.8 become 0.0 and values above 0.8 become 1.0; a's values, from 0.5 to 1.496,
    // fall on both sides.
    ippiThreshold_LTValGTVal_32f_C1R(a.data(), a.step(), d.data(), d.step(), kSize, 0.8f, 0.0f, 0.8f, 1.0f);
  });
}
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Threshold_I(benchmark::State& state) {
  RunInPlace(state, 0, Restore::kNo, [](Plane&, Plane& p, int64_t) {
    // After the first pass p holds only 0.0 and 1.0, so later passes change no value but still
    // read and write the whole plane.
    ippiThreshold_LTValGTVal_32f_C1IR(p.data(), p.step(), kSize, 0.8f, 0.0f, 0.8f, 1.0f);
  });
}
BENCHMARK(BM_Threshold_I)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three planes in, three out: compare with three copies.
void BM_ColorTwist(benchmark::State& state) {
  ippStaticInit();
  Plane in[3], out[3];
  for (int c = 0; c < 3; ++c) {
    // The input planes start at 0.25, 0.5 and 0.75.
    in[c].Fill(0.25f * static_cast<float>(c + 1));
    out[c].Fill(0.0f);  // first-touch page faults stay out of the timing
  }
  const Ipp32f* src[3] = {in[0].data(), in[1].data(), in[2].data()};
  Ipp32f* dst[3] = {out[0].data(), out[1].data(), out[2].data()};
  // Each row of the 3×4 matrix makes one output plane: the three inputs weighted by its first
  // three entries, plus its fourth entry as an offset.
  const float twist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                             {-0.14713f, -0.28886f, 0.436f, 0.5f},
                             {0.615f, -0.51499f, -0.10001f, 0.5f}};
  for (auto _ : state) {
    ippiColorTwist_32f_P3R(src, in[0].step(), dst, out[0].step(), kSize, twist);
    benchmark::ClobberMemory();
  }
  // Three planes read and three written.
  Report(state, 6);
}
BENCHMARK(BM_ColorTwist)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
