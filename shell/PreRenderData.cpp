#include "shell/PreRenderData.h"

#include "platform/host/suite_handler.h"

void DisposePreRenderData(void* pre_render_data, const SPBasicSuite* pica_basicP) {
  if (pre_render_data == nullptr) return;
  // Called by the host: nothing may escape. Without the Handle Suite the
  // handle cannot be given back, and there is no one to tell.
  try {
    AEGP_SuiteHandler suites(pica_basicP);
    suites.HandleSuite2()->host_dispose_handle(static_cast<PF_Handle>(pre_render_data));
  } catch (...) {
  }
}
