/*
 * Per-frame render context, null until LxSmartRender first assigns it.
 */
#include "render/UmbrixEffect.h"

PF_InData* gIn_data = nullptr;
PF_EffectWorld* gpInputWorld = nullptr;
PF_EffectWorld* gpOutputWorld = nullptr;
AEGP_SuiteHandler* gpSuites = nullptr;
