/*
 * Routes each host command to the effect's handler and turns any exception into a host error code,
 * so none crosses the C entry point. Commands above the smart-render command, and commands without
 * a case, are answered with success and nothing done.
 */
#include "shell/Umbrix.h"

#include <cstdint>
#include <new>

#include "image/LxImageStracture.h"
#include "render/UmbrixEffect.h"
#include "shell/Commands.h"

namespace {

PF_Err Dispatch(uint32_t cmd, PF_InData* in_data, PF_OutData* out_data, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(out_data);
    case PF_Cmd_PARAMS_SETUP:
      return ParamsSetup(in_data, out_data);
    case PF_Cmd_SMART_PRE_RENDER:
      return SmartPreRender(in_data, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
      return LxSmartRender(in_data, out_data, static_cast<PF_SmartRenderExtra*>(extra));
    default:
      return PF_Err_NONE;
  }
}

}  // namespace

extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList /*params*/,
                                 PF_LayerDef* /*output*/, void* extra) {
  // Negative command numbers count as numbers above the last command.
  const uint32_t command = static_cast<uint32_t>(static_cast<A_long>(cmd));
  // For example, a cmd of -1 becomes 0xFFFFFFFF, which exceeds the bound and is ignored.
  if (command > PF_Cmd_SMART_RENDER) return PF_Err_NONE;
  try {
    return Dispatch(command, in_data, out_data, extra);
  } catch (int err) {
    // A thrown 0 would report a failure as success.
    return err != PF_Err_NONE ? err : PF_Err_INTERNAL_STRUCT_DAMAGED;
  } catch (NO_MEMORY_ERROR const&) {
    // Both kinds of allocation failure map to the host's out-of-memory code rather than the
    // generic one used below.
    return PF_Err_OUT_OF_MEMORY;
  } catch (std::bad_alloc const&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
