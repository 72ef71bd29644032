// One-channel 32-bit float imaging primitives over planes with a row step in
// bytes. Every call covers `roiSize` from the start of each plane. A call that
// refuses its arguments (null plane, non-positive size or step, bad kernel)
// writes nothing and returns a negative status. No caller needs more than that.
#pragma once

#include <cstdint>

using Ipp8u = unsigned char;
using Ipp32f = float;
using IppStatus = int;

struct IppiSize {
  int width;
  int height;
};

enum IppiBorderType { ippBorderConst = 0, ippBorderRepl = 1 };

enum : IppStatus {
  ippStsNoErr = 0,
  ippStsDivByZero = 6,  // warning: a zero divisor met in a plane
  ippStsNullPtrErr = -8,
  ippStsSizeErr = -6,
  ippStsStepErr = -14,
  ippStsDivByZeroErr = -10,
  ippStsBadArgErr = -5,
  ippStsKernelSizeErr = -11,
  ippStsBorderErr = -15,
  ippStsThresholdErr = -33,
};

// Refusals shared by the point-wise plane calls below, checked in this order, each
// writing nothing: a null plane ippStsNullPtrErr; a width or height <= 0
// ippStsSizeErr; a step <= 0, below 4*width or not a multiple of 4
// ippStsStepErr. Only the first 4*width bytes of each row are read or
// written. A destination may be one of the sources (same plane, same step).

// Selects the code path for this processor (and follows a restriction of
// the supported set made since the last call). Idempotent; always ippStsNoErr.
IppStatus ippStaticInit();

// Plane of width x height floats, 64-byte aligned; *pStepBytes = 4*width
// rounded up to 64. Null (step untouched) for a side <= 0, a null pStepBytes,
// step*height >= 2^31 or no memory. Contents undefined.
Ipp32f* ippiMalloc_32f_C1(int widthPixels, int heightPixels, int* pStepBytes);
// 64-byte aligned block; null for bytes <= 0 or no memory.
void* ippMalloc(int bytes);
// Release; null is ignored.
void ippiFree(void* plane);
void ippFree(void* block);

// D = S, bit for bit (NaN payloads kept).
IppStatus ippiCopy_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize);

// P = P op c, each result rounded once, so NaN and infinities follow IEEE.
// DivC: c exactly +-0 is refused with ippStsDivByZeroErr (nothing written);
// otherwise P * r with r = 1/c rounded to float once (c = +-inf: r = +-0;
// c NaN: NaN everywhere).
IppStatus ippiAddC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
IppStatus ippiSubC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
IppStatus ippiMulC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
IppStatus ippiDivC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);

// D = S op c, with the same rules.
IppStatus ippiAddC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize);
IppStatus ippiSubC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize);
IppStatus ippiMulC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize);
IppStatus ippiDivC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize);

// P = P op S.
IppStatus ippiAdd_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
IppStatus ippiSub_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
IppStatus ippiMul_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);

// D = S2 op S1 (the second source first). Div: IEEE quotient, x/+0 = +-inf,
// x/-0 = -+inf, 0/0 = NaN; a zero divisor anywhere returns the warning
// ippStsDivByZero, with every pixel written.
IppStatus ippiAdd_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize);
IppStatus ippiSub_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize);
IppStatus ippiMul_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize);
IppStatus ippiDiv_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize);

// e^x within 1 ulp of the rounded value where that is a normal float, within
// 2^-148 below it (the last bit may vary with the code path). +inf for +inf
// and any x > 88.7228317 (e^x past FLT_MAX); 0 for -inf and x < -104; NaN
// in, NaN out.
IppStatus ippiExp_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// ln x within 1 ulp of the rounded value for every positive finite x,
// subnormals included (last bit may vary with the code path). ln(+-0) = -inf,
// ln(negative, -inf included) = NaN, ln(+inf) = +inf, NaN in, NaN out.
IppStatus ippiLn_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
IppStatus ippiLn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize);

// data[k] = value / data[k] (IEEE) for len consecutive floats. Refused,
// nothing written: null data (ippStsNullPtrErr), len <= 0 (ippStsSizeErr).
// A zero divisor returns the warning ippStsDivByZero.
IppStatus ippsDivCRev_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len);

// x < tLT or x NaN: vLT; else x > tGT: vGT; else x unchanged (bit for bit).
// tLT > tGT is refused with ippStsThresholdErr, nothing written. A NaN bound
// compares false: it is not refused and selects nothing.
IppStatus ippiThreshold_LTValGTVal_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                           IppiSize roiSize, Ipp32f thresholdLT, Ipp32f valueLT,
                                           Ipp32f thresholdGT, Ipp32f valueGT);
IppStatus ippiThreshold_LTValGTVal_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp32f thresholdLT,
                                            Ipp32f valueLT, Ipp32f thresholdGT, Ipp32f valueGT);

// out c = ((t[c][0]*s0 + t[c][1]*s1) + t[c][2]*s2) + t[c][3], each product
// and sum rounded to float, never fused: the same bits on every code path.
// In place (destination planes equal to the source planes) is allowed: a
// pixel's three sources are read before any of its outputs is written.
// Null pSrc, pDst, twist or any plane is refused with ippStsNullPtrErr.
IppStatus ippiColorTwist_32f_P3R(const Ipp32f* const pSrc[3], int srcStep, Ipp32f* const pDst[3], int dstStep,
                                 IppiSize roiSize, const Ipp32f twist[3][4]);

// Work-buffer bytes for the Gaussian of kernelSize taps over roiSize: a
// positive size for an odd kernelSize >= 3 and a positive region. Refused
// (nothing written) otherwise, and when the size would not fit an int.
IppStatus ippiFilterGaussGetBufferSize_32f_C1R(IppiSize roiSize, int kernelSize, int* pBufferSize);
// Separable Gaussian, rows then columns, g[k] = exp(-(k-(K-1)/2)^2/(2 sigma^2))
// normalised to sum 1 (in double, then rounded to float); last-bit rounding
// and fused multiply-adds vary with the code path. Outside the region the
// nearest edge pixel repeats (borderType must be ippBorderRepl, so
// borderValue plays no part): only the region of pSrc is read and only the
// region of pDst written, whatever the plane sizes against K. pBuffer holds
// the queried size for the same roiSize and K. Refused, nothing written, for
// null pointers, a non-positive region, a step that is not a multiple of 4
// or below a row, K even or < 3, sigma <= 0 or NaN, another border type.
// pDst == pSrc stays inside the region but gives unspecified values.
IppStatus ippiFilterGaussBorder_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize, int kernelSize, Ipp32f sigma, IppiBorderType borderType,
                                        Ipp32f borderValue, Ipp8u* pBuffer);

// S (srcRoiSize) placed at (left, top) in D (dstRoiSize); every other pixel
// of D repeats S's nearest pixel. Refused, nothing written, for a negative
// border, S plus its top and left borders not fitting in D, null planes, a
// non-positive size or a bad step.
IppStatus ippiCopyReplicateBorder_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize srcRoiSize, Ipp32f* pDst,
                                          int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                          int leftBorderWidth);

// D(x, y) = sum_k c[k] * S(x + anchor - k, y), k = 0..n-1, summed in k order
// with every step rounded, so all code paths agree bit for bit. Reads columns
// anchor - n + 1 .. width - 1 + anchor of each row, which may lie before pSrc
// in a bigger plane; the caller makes them valid. Refused, nothing written,
// for null pointers, a non-positive size, a bad step or n <= 0.
IppStatus ippiFilterRow_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize dstRoiSize,
                                const Ipp32f* pKernel, int kernelSize, int xAnchor);
// D(x, y) = sum_k c[k] * S(x, y + anchor - k), with the same rules along the
// columns: reads rows anchor - n + 1 .. height - 1 + anchor.
IppStatus ippiFilterColumn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize dstRoiSize,
                                   const Ipp32f* pKernel, int kernelSize, int yAnchor);
