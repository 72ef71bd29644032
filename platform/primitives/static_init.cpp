// Code-path selection for the primitives.
#include "hwy/targets.h"
#include "platform/primitives/imaging_primitives.h"

IppStatus ippStaticInit() {
  // Settles the choice now (rather than on the first dispatched call) and
  // follows any restriction of the supported set made since.
  hwy::GetChosenTarget().Update(hwy::SupportedTargets());
  return ippStsNoErr;
}
