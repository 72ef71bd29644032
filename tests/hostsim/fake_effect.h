// A small, well-behaved effect for driving the simulated host, with switches
// that make it commit one protocol fault at a time.
#pragma once

#include <vector>

#include "platform/host/host_interface.h"

namespace fake {

struct Script {
  // Misconduct, one at a time.
  bool skip_param_checkin = false;
  bool skip_layer_checkin = false;
  bool checkout_output_first = false;
  bool checkout_layer_twice = false;
  bool checkout_unrequested_id = false;
  bool checkin_twice = false;
  bool read_input_after_checkin = false;
  bool write_into_input = false;
  bool no_delete_func = false;
  bool wrong_time = false;
  bool throw_in_render = false;
  bool keep_world_suite = false;

  // What the render saw.
  std::vector<PF_Err> results;  // every host call's result, in order
  PF_Pixel8 input_after_checkin{};
};

// The script the entry follows; reset to defaults by Use().
Script& Use();
Script& Current();

// Copies the 8-bit input to the output with red and blue swapped.
PF_Err Entry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params, PF_LayerDef* output,
             void* extra);

// Radius, threshold, intensity and the mode as the pre-render stored them.
struct Record {
  double radius;
  double threshold;
  double intensity;
  A_long mode;
};

}  // namespace fake
