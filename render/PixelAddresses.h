// The first pixel of the current render's worlds, as the host reports it.
// Every address is had before any pixel is touched, so a failure writes
// nothing; it is thrown as the host's error code (int): the query's own
// non-zero code, or PF_Err_BAD_CALLBACK_PARAM for a missing suite, callback,
// world or address.
#pragma once

#include "platform/host/host_interface.h"

template <class Pixel>
struct WorldPixels {
  Pixel* input = nullptr;
  Pixel* output = nullptr;  // null unless asked for
};

WorldPixels<PF_Pixel8> QueryPixels8(bool withOutput);
WorldPixels<PF_Pixel16> QueryPixels16(bool withOutput);
// Through the Pixel Data Suite, released again before returning.
WorldPixels<PF_PixelFloat> QueryPixelsFloat(bool withOutput);
