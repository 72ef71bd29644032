#include "platform/host/rect_union.h"
#include "platform/host/suite_handler.h"
#include "shell/Commands.h"
#include "shell/PreRenderData.h"
#include "shell/RoundToFloat.h"
#include "shell/Umbrix_Strings.h"

namespace {

constexpr A_long kInputCheckoutId = 0;  // the render asks for the input's pixels under it
constexpr int kParamsToRead = PARAM_COUNT - 1;

// Checks out parameters 1..4 at the current time, stopping at the first
// failure; `checkedOut` tells how many are held.
PF_Err CheckoutParams(PF_InData* in_data, PF_ParamDef (&defs)[kParamsToRead], int& checkedOut) {
  checkedOut = 0;
  for (int i = 0; i < kParamsToRead; ++i) {
    PF_Err err = in_data->inter.checkout_param(in_data->effect_ref, PARAM_TONAL_RADIUS + i, in_data->current_time,
                                               in_data->time_step, in_data->time_scale, &defs[i]);
    if (err) return err;
    ++checkedOut;
  }
  return PF_Err_NONE;
}

// Gives back every held definition; the first failure is reported.
PF_Err CheckinParams(PF_InData* in_data, PF_ParamDef (&defs)[kParamsToRead], int checkedOut) {
  PF_Err first = PF_Err_NONE;
  for (int i = 0; i < checkedOut; ++i) {
    PF_Err err = in_data->inter.checkin_param(in_data->effect_ref, &defs[i]);
    if (!first) first = err;
  }
  return first;
}

void FillRecord(PreRenderData& record, PF_ParamDef const (&defs)[kParamsToRead]) {
  record.tonalRadius = defs[PARAM_TONAL_RADIUS - 1].u.fs_d.value;
  record.tonalThreshold = RoundToFloat(defs[PARAM_TONAL_THRESHOLD - 1].u.fs_d.value);
  record.luminosityMode = defs[PARAM_LUMINOSITY_MODE - 1].u.bd.value != 0 ? 1 : 0;
  // Divided in double and rounded once: a float division would round twice.
  record.intensity = RoundToFloat(defs[PARAM_INTENSITY_LEVEL - 1].u.fs_d.value / 100.0);
}

}  // namespace

PF_Err SmartPreRender(PF_InData* in_data, PF_PreRenderExtra* extra) {
  // The input is asked for over exactly the output's area.
  PF_RenderRequest request = extra->input->output_request;

  AEGP_SuiteHandler suites(in_data->pica_basicP);
  const PF_HandleSuite2* handleSuite = suites.HandleSuite2();

  PF_Handle handle = handleSuite->host_new_handle(sizeof(PreRenderData));
  if (handle == nullptr) return PF_Err_OUT_OF_MEMORY;

  auto* record = static_cast<PreRenderData*>(handleSuite->host_lock_handle(handle));
  if (record == nullptr) {
    // Nothing else refers to it; a render could not read it either.
    handleSuite->host_dispose_handle(handle);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }

  // From here the host owns the handle and has it disposed of through
  // DisposePreRenderData, whether or not a render follows.
  extra->output->pre_render_data = handle;
  extra->output->delete_pre_render_data_func = DisposePreRenderData;

  PF_ParamDef defs[kParamsToRead] = {};
  int checkedOut = 0;
  PF_Err err = CheckoutParams(in_data, defs, checkedOut);
  if (!err) FillRecord(*record, defs);
  PF_Err checkinErr = CheckinParams(in_data, defs, checkedOut);
  if (!err) err = checkinErr;

  if (!err) {
    PF_CheckoutResult result{};
    err = extra->cb->checkout_layer(in_data->effect_ref, PARAM_INPUT, kInputCheckoutId, &request,
                                    in_data->current_time, in_data->time_step, in_data->time_scale, &result);
    if (!err) {
      UnionLRect(&result.result_rect, &extra->output->result_rect);
      UnionLRect(&result.max_result_rect, &extra->output->max_result_rect);
    }
  }

  handleSuite->host_unlock_handle(handle);
  return err;
}
