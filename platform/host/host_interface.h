// The compositing host's plug-in interface as this effect uses it: records,
// callbacks, suites and constants. Plain layouts of our own.
#pragma once

#include <cstdint>

using A_long = int32_t;
using A_u_long = uint32_t;
using A_short = int16_t;
using A_u_short = uint16_t;
using A_char = char;
using A_u_char = uint8_t;
using PF_Boolean = uint8_t;
using PF_FpLong = double;
using PF_FpShort = float;
using PF_Err = int;  // thrown and caught as int
using PF_ParamIndex = A_long;
using PF_ParamType = A_long;
using PF_ParamFlags = A_long;
using PF_PixelFormat = A_long;
using SPErr = int32_t;
using PF_Handle = void**;

// Declared but never defined here: the effect only holds it behind PF_ProgPtr and hands it back as
// effect_ref to the host's callbacks.
struct PF_EffectContext;
using PF_ProgPtr = PF_EffectContext*;  // opaque to the effect

// Commands.
enum PF_Cmd : A_long {
  // Command values the host passes as cmd to the entry point; values between them are commands
  // this effect does not name.
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24,
};

// Error codes.
enum : PF_Err {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  // What the suite helpers return, and what AEGP_SuiteHandler throws as an int, when a suite
  // cannot be acquired or released.
  PF_Err_BAD_CALLBACK_PARAM = 516,
};

// Out-flags.
enum : A_long {
  PF_OutFlag_NONE = 0,
  // Bit flags ORed into PF_OutData::out_flags; the failure reporter sets DISPLAY_ERROR_MESSAGE
  // alongside the text it writes to return_msg.
  PF_OutFlag_USE_OUTPUT_EXTENT = 0x40,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
  PF_OutFlag_DEEP_COLOR_AWARE = 0x2000000,
};
enum : A_long {
  // These bits belong in out_flags2, a separate word from out_flags.
  PF_OutFlag2_NONE = 0,
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x400,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 0x1000,
};

// Pixel formats: four characters, lowest address first.
enum : PF_PixelFormat {
  // ARGB32, ARGB64 and ARGB128 are four channels of 8, 16 and 32 bits, laid out as PF_Pixel,
  // PF_Pixel16 and PF_PixelFloat.
  PF_PixelFormat_ARGB32 = 0x62677261,   // "argb"
  PF_PixelFormat_ARGB64 = 0x36316561,   // "ae16"
  PF_PixelFormat_ARGB128 = 0x32336561,  // "ae32"
  PF_PixelFormat_INVALID = 0x66646162,  // "badf"
};

// Parameter types.
enum : PF_ParamType {
  PF_Param_LAYER = 0,
  PF_Param_CHECKBOX = 4,
  PF_Param_FLOAT_SLIDER = 10,
};

// Version word packing.
enum : A_long { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };
// Packs build into bits 0-8, stage into 9-10, bugvers into 11-14, subvers into 15-18 and vers into
// 19-21, masking off excess bits; PF_Version(1, 2, 3, PF_Stage_RELEASE, 4) is 0x80000 | 0x10000 |
// 0x1800 | 0x600 | 4 = 0x91E04.
constexpr A_u_long PF_Version(A_u_long vers, A_u_long subvers, A_u_long bugvers, A_u_long stage, A_u_long build) {
  return ((vers & 0x7u) << 19) | ((subvers & 0xFu) << 15) | ((bugvers & 0xFu) << 11) | ((stage & 0x3u) << 9) |
         (build & 0x1FFu);
}

// One less than return_msg's 256 bytes, leaving room for the terminator; the failure reporter's
// %.255s precision keeps to it.
constexpr int PF_MAX_EFFECT_MSG_LEN = 255;
// name holds 32 bytes: 31 characters and the terminator.
constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;

// Pixels and worlds.
struct PF_Pixel {
  // Alpha comes first at every depth, the A of ARGB.
  A_u_char alpha, red, green, blue;
};
struct PF_Pixel16 {
  A_u_short alpha, red, green, blue;
};
struct PF_PixelFloat {
  PF_FpShort alpha, red, green, blue;
};
using PF_Pixel8 = PF_Pixel;
using PF_PixelPtr = PF_Pixel*;

struct SPBasicSuite;

// UnionLRect counts a rectangle as empty when left >= right or top >= bottom.
struct PF_LRect {
  A_long left, top, right, bottom;
};

// The effect never reads `data`: pixel addresses come from the host's queries.
struct PF_EffectWorld {
  void* data;
  A_long rowbytes;
  A_long width;
  A_long height;
  A_u_long world_flags;
  PF_LRect extent_hint;
};
using PF_LayerDef = PF_EffectWorld;

// Parameters.
struct PF_FloatSliderDef {
  PF_FpLong value;
  PF_FpShort valid_min, valid_max;
  PF_FpShort slider_min, slider_max;
  PF_FpShort dephault;
  A_short precision;
  A_short display_flags;
  PF_FpShort curve_tolerance;
};

struct PF_CheckBoxDef {
  A_long value;
  PF_Boolean dephault;
  const A_char* nameptr;
};

union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_FloatSliderDef fs_d;
  PF_CheckBoxDef bd;
};

struct PF_ParamDef {
  A_long id;
  // Only one member of u is meaningful for a parameter, chosen by param_type.
  PF_ParamType param_type;
  A_char name[32];
  PF_ParamFlags flags;
  PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;

// Smart pre-render and render records.
struct PF_RenderRequest {
  PF_LRect rect;
  A_long field;
  A_long channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
};

struct PF_CheckoutResult {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  A_long ref_width;
  A_long ref_height;
};

// The host calls it once it is done with a frame's pre_render_data, handing
// back its basic suite so that the effect can reach the suite that made it.
using PF_DeletePreRenderDataFunc = void (*)(void* pre_render_data, const SPBasicSuite* pica_basicP);

struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
};

struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  void* pre_render_data;
  // Called by the host once it is done with pre_render_data.
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
};

struct PF_PreRenderCallbacks {
  // The checkout_id given here is the one the render passes to checkout_layer_pixels and
  // checkin_layer_pixels.
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                           const PF_RenderRequest* request, A_long what_time, A_long time_step, A_u_long time_scale,
                           PF_CheckoutResult* result);
};

// During PF_Cmd_SMART_PRE_RENDER the entry point's extra argument points here; PF_SmartRenderExtra
// plays the same part for PF_Cmd_SMART_RENDER.
struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
};

struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  // The pointer the pre-render stage left in PF_PreRenderOutput::pre_render_data.
  void* pre_render_data;
};

struct PF_SmartRenderCallbacks {
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
};

struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
};

// Callbacks reached through PF_InData.
struct PF_InteractCallbacks {
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
};

struct PF_ANSICallbacks {
  // Writes into the caller's buffer with no size given, so the format itself must bound the
  // length, as %.255s does for return_msg.
  A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
  A_char* (*strcpy)(A_char* dest, const A_char* src);
  PF_FpLong (*log)(PF_FpLong x);
};

struct PF_UtilCallbacks {
  PF_ANSICallbacks ansi;
  PF_Err (*get_pixel_data8)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel8** pixel_out);
  PF_Err (*get_pixel_data16)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel16** pixel_out);
};

struct SPBasicSuite {
  // 0 means success, yet callers also require a non-null suite; a 0 without one is released again,
  // since the host counts it as held.
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  // Takes the same name and version that acquired the suite.
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
};

struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  A_long current_time;
  A_long time_step;
  A_u_long time_scale;
  // The only way to the named suites; AEGP_SuiteHandler throws for a null one, and the suite
  // helpers report failure.
  SPBasicSuite* pica_basicP;
};

struct PF_OutData {
  A_u_long my_version;
  // The failure reporter ORs into it rather than overwriting it, so flags set earlier survive.
  A_long out_flags;
  A_long out_flags2;
  A_long num_params;
  A_char return_msg[256];
};

// Suites by name and version.
constexpr const char* kPFANSISuite = "PF ANSI Suite";
// Each suite is named by string and version together; the struct types below carry that version in
// their names.
constexpr int32_t kPFANSISuiteVersion = 1;
constexpr const char* kPFHandleSuite = "PF Handle Suite";
constexpr int32_t kPFHandleSuiteVersion = 2;
constexpr const char* kPFWorldSuite = "PF World Suite";
constexpr int32_t kPFWorldSuiteVersion = 2;
constexpr const char* kPFPixelDataSuite = "PF Pixel Data Suite";
constexpr int32_t kPFPixelDataSuiteVersion = 1;

// Same three entries, in the same order, as PF_ANSICallbacks.
struct PF_ANSICallbacksSuite1 {
  A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
  A_char* (*strcpy)(A_char* dest, const A_char* src);
  PF_FpLong (*log)(PF_FpLong x);
};

struct PF_HandleSuite2 {
  PF_Handle (*host_new_handle)(uint64_t size);
  void* (*host_lock_handle)(PF_Handle handle);
  void (*host_unlock_handle)(PF_Handle handle);
  void (*host_dispose_handle)(PF_Handle handle);
};

struct PF_WorldSuite2 {
  // Writes one of the PF_PixelFormat codes through format.
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* format);
};

struct PF_PixelDataSuite1 {
  PF_Err (*get_pixel_data8)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel8** pixel_out);
  PF_Err (*get_pixel_data16)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel16** pixel_out);
  PF_Err (*get_pixel_data_float)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_PixelFloat** pixel_out);
};

// The entry the host calls.
using PF_EntryPointFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                                     PF_LayerDef* output, void* extra);
