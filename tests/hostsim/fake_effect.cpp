/*
 * Implements the fake effect that the simulated host drives. Every host call's result passes
 * through Note into the shared Script, which Use resets, so tests can read each result in order.
 * Each of the Script's flags makes one step break the host's protocol. The pre-render stores four
 * parameter values in a host handle that DeleteRecord disposes of. The render copies the 8-bit
 * input to the output with red and blue swapped.
 */
#include "tests/hostsim/fake_effect.h"

#include <cstring>
#include <stdexcept>

namespace fake {

namespace {

Script gScript;

// Records the result before returning it, so a caller can test and record in one expression.
PF_Err Note(PF_Err err) {
  gScript.results.push_back(err);
  return err;
}

const PF_HandleSuite2* HandleSuite(const SPBasicSuite* basic) {
  const void* suite = nullptr;
  // On a non-zero result, returns null and releases nothing.
  if (Note(basic->AcquireSuite(kPFHandleSuite, kPFHandleSuiteVersion, &suite)) != 0) return nullptr;
  return static_cast<const PF_HandleSuite2*>(suite);
}

// Acquires the handle suite just for the disposal and releases it afterwards; when that
// acquisition fails, nothing more is done.
void DeleteRecord(void* data, const SPBasicSuite* basic) {
  if (const PF_HandleSuite2* hs = HandleSuite(basic)) {
    hs->host_dispose_handle(static_cast<PF_Handle>(data));
    Note(basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion));
  }
}

PF_Err PreRender(PF_InData* in, PF_PreRenderExtra* extra) {
  const PF_HandleSuite2* hs = HandleSuite(in->pica_basicP);
  if (!hs) return PF_Err_BAD_CALLBACK_PARAM;
  PF_Err err = 0;
  PF_Handle h = hs->host_new_handle(sizeof(Record));
  auto* record = h ? static_cast<Record*>(hs->host_lock_handle(h)) : nullptr;
  // Covers both a null handle and a failed lock; either one ends the frame as out of memory once
  // the suite is given back.
  if (!record) {
    if (h) hs->host_dispose_handle(h);
    Note(in->pica_basicP->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion));
    return PF_Err_OUT_OF_MEMORY;
  }
  // From here the host holds the handle, so the failure paths below return without disposing of
  // it.
  extra->output->pre_render_data = h;
  if (!gScript.no_delete_func) extra->output->delete_pre_render_data_func = &DeleteRecord;
  PF_ParamDef defs[4] = {};
  // wrong_time shifts every checkout one tick off the frame's time.
  const A_long time = in->current_time + (gScript.wrong_time ? 1 : 0);
  // Parameters 1 to 4 are checked out in order. The loop stops at the first failure, so the later
  // definitions stay zeroed.
  for (int i = 0; i < 4 && !err; ++i) {
    err = Note(in->inter.checkout_param(in->effect_ref, i + 1, time, in->time_step, in->time_scale, &defs[i]));
  }
  if (!err) {
    *record = Record{defs[0].u.fs_d.value, defs[1].u.fs_d.value, defs[2].u.fs_d.value, defs[3].u.bd.value};
    PF_CheckoutResult result{};
    err = Note(extra->cb->checkout_layer(in->effect_ref, 0, 0, &extra->input->output_request, time, in->time_step,
                                         in->time_scale, &result));
    if (!err) extra->output->result_rect = result.result_rect;
  }
  for (auto& def : defs) {
    // Definitions still of type 0, as the zero-initialisation left them, are skipped.
    if (!gScript.skip_param_checkin && def.param_type != 0) Note(in->inter.checkin_param(in->effect_ref, &def));
  }
  hs->host_unlock_handle(h);
  Note(in->pica_basicP->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion));
  return err;
}

PF_Err Render(PF_InData* in, PF_SmartRenderExtra* extra) {
  if (gScript.throw_in_render) throw std::runtime_error("render failed");
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;
  const PF_SmartRenderCallbacks* cb = extra->cb;
  // checkout_output_first checks out the output before the input pixels.
  if (gScript.checkout_output_first) Note(cb->checkout_output(in->effect_ref, &output));
  // checkout_unrequested_id asks for id 7, which the pre-render never requested.
  PF_Err err = Note(cb->checkout_layer_pixels(in->effect_ref, gScript.checkout_unrequested_id ? 7 : 0, &input));
  if (err) return err;
  if (gScript.checkout_layer_twice) Note(cb->checkout_layer_pixels(in->effect_ref, 0, &input));
  // Skipped when checkout_output_first has already obtained the output.
  if (!output) err = Note(cb->checkout_output(in->effect_ref, &output));

  const void* suite = nullptr;
  if (!err) err = Note(in->pica_basicP->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion, &suite));
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  if (!err) err = Note(static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(input, &format));
  // Released whenever a suite came back, whether or not the format query succeeded.
  if (suite && !gScript.keep_world_suite) Note(in->pica_basicP->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion));

  PF_Pixel8* src = nullptr;
  PF_Pixel8* dst = nullptr;
  // Only ARGB32 worlds are copied; any other format leaves the output untouched and returns
  // success.
  if (!err && format == PF_PixelFormat_ARGB32) {
    err = Note(in->utils->get_pixel_data8(input, nullptr, &src));
    if (!err) err = Note(in->utils->get_pixel_data8(output, nullptr, &dst));
  }
  if (!err && src && dst) {
    // rowbytes counts bytes and a PF_Pixel8 is four bytes, so the shift gives pixels per row. For
    // example, rowbytes 12 gives a step of 3.
    const A_long in_step = input->rowbytes >> 2;
    const A_long out_step = output->rowbytes >> 2;
    for (A_long y = 0; y < input->height; ++y) {
      for (A_long x = 0; x < input->width; ++x) {
        PF_Pixel8 p = src[x + y * in_step];
        std::swap(p.red, p.blue);
        dst[x + y * out_step] = p;
        // write_into_input flips the low alpha bit of the input in place.
        if (gScript.write_into_input) src[x + y * in_step].alpha ^= 1;
      }
    }
  }
  if (!gScript.skip_layer_checkin) {
    const PF_Err checkin = Note(cb->checkin_layer_pixels(in->effect_ref, 0));
    if (!err) err = checkin;
    // checkin_twice and read_input_after_checkin both touch the input after it was given back; the
    // latter saves the first pixel for the test.
    if (gScript.checkin_twice) Note(cb->checkin_layer_pixels(in->effect_ref, 0));
    if (gScript.read_input_after_checkin && src) gScript.input_after_checkin = src[0];
  }
  return err;
}

}  // namespace

Script& Use() {
  gScript = Script{};
  return gScript;
}

Script& Current() { return gScript; }

PF_Err Entry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList, PF_LayerDef*, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      // With these arguments the message reads "Fake, v1.2".
      in_data->utils->ansi.sprintf(out_data->return_msg, "%s, v%d.%d", "Fake", 1, 2);
      return 0;
    case PF_Cmd_GLOBAL_SETUP:
      out_data->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER;
      return 0;
    case PF_Cmd_PARAMS_SETUP: {
      const char* names[] = {"Radius", "Threshold", "Intensity", "Mode"};
      for (int i = 0; i < 4; ++i) {
        PF_ParamDef def;
        std::memset(&def, 0, sizeof def);
        // Three float sliders then a checkbox, with ids 1 to 4.
        def.param_type = i < 3 ? PF_Param_FLOAT_SLIDER : PF_Param_CHECKBOX;
        in_data->utils->ansi.strcpy(def.name, names[i]);
        def.id = i + 1;
        if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
      }
      // Five counts the input layer plus the four parameters.
      out_data->num_params = 5;
      return 0;
    }
    case PF_Cmd_SMART_PRE_RENDER:
      return PreRender(in_data, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
      return Render(in_data, static_cast<PF_SmartRenderExtra*>(extra));
    default:
      return 0;
  }
}

}  // namespace fake
