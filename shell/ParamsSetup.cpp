/*
 * Registers the effect's parameters with the host in order, first the three float sliders of
 * kSliders and then the luminosity-mode checkbox, and reports PARAM_COUNT. The first add_param
 * failure is returned at once, with the parameters before it already added.
 */
#include <cstring>

#include "shell/Commands.h"
#include "shell/Umbrix_Strings.h"

namespace {

constexpr PF_ParamIndex kAppend = -1;
constexpr PF_FpShort kCurveTolerance = 0.05f;

// Each range serves as both the valid and the slider limits, and dephault is also the starting
// value.
struct SliderDefaults {
  int32_t index;
  PF_FpShort min, max, dephault;
  A_short precision;
};

constexpr SliderDefaults kSliders[] = {
    {PARAM_TONAL_RADIUS, 1.0f, 20.0f, 2.0f, 1},
    {PARAM_TONAL_THRESHOLD, 0.0f, 1.0f, 0.0f, 2},
    {PARAM_INTENSITY_LEVEL, 0.0f, 100.0f, 50.0f, 0},
};

// Zeroed, typed and named: every member not set afterwards stays zero.
void StartDef(PF_InData* in_data, PF_ParamDef& def, PF_ParamType type, int32_t index) {
  // StartDef runs again for each parameter, so the reused def carries nothing over from the
  // previous one.
  std::memset(&def, 0, sizeof def);
  def.param_type = type;
  in_data->utils->ansi.strcpy(def.name, GetStringPtr(index + kParamNameOffset));
}

PF_Err AddDef(PF_InData* in_data, PF_ParamDef& def, int32_t index) {
  // The id is the same index that picked the name from the string table.
  def.id = index;
  return in_data->inter.add_param(in_data->effect_ref, kAppend, &def);
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
  PF_ParamDef def;
  for (SliderDefaults const& s : kSliders) {
    StartDef(in_data, def, PF_Param_FLOAT_SLIDER, s.index);
    PF_FloatSliderDef& fs = def.u.fs_d;
    fs.value = s.dephault;
    fs.valid_min = fs.slider_min = s.min;
    fs.valid_max = fs.slider_max = s.max;
    fs.dephault = s.dephault;
    fs.precision = s.precision;
    fs.display_flags = 0;  // a plain number, not a percentage
    fs.curve_tolerance = kCurveTolerance;
    if (PF_Err err = AddDef(in_data, def, s.index)) return err;
  }

  StartDef(in_data, def, PF_Param_CHECKBOX, PARAM_LUMINOSITY_MODE);
  // The box starts ticked and resets to ticked.
  def.u.bd.value = 1;
  def.u.bd.dephault = 1;
  def.u.bd.nameptr = GetStringPtr(STR_NONE);  // no label beside the box
  if (PF_Err err = AddDef(in_data, def, PARAM_LUMINOSITY_MODE)) return err;

  out_data->num_params = PARAM_COUNT;
  return PF_Err_NONE;
}
