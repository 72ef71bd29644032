// The effect's parameters as it declares them, and the user's values
// checked against those declarations, as a host's user interface would.
#pragma once

#include <string>
#include <vector>

#include "hostsim/frame.h"
#include "platform/host/host_interface.h"
#include "tools/options.h"

namespace umbrix_tool {

// Values for the frame: the declared defaults, overridden by the options.
// Throws ToolError naming the parameter by its declared name and giving its
// valid range when a value is not a number or out of range, or when the
// effect does not declare a parameter the option needs.
hostsim::ParamValues ResolveParams(const std::vector<PF_ParamDef>& declared, const Options& options);

// One line per declared parameter: name, type, default, valid and slider
// ranges.
std::string DescribeParams(const std::vector<PF_ParamDef>& declared);

}  // namespace umbrix_tool
