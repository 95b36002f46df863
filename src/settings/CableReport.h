#pragma once
// The cable doctor's findings and a failed port open, in the current language.
#include <string>
#include <vector>

#include "platform/CableChecks.h"
#include "platform/PortDetails.h"
#include "settings/Language.h"

namespace kv {

constexpr int kCableDoctorTitle = 22100;
constexpr int kCableCheckAgain = 22101;

// One paragraph per finding, separated by blank lines.
std::string CableReportText(const Language& language, const std::vector<CableCheck>& checks);
// A sentence to add to the "port cannot be opened" message; "" when no reason
// was found. A port without a device is named by its number.
std::string PortFaultText(const Language& language, PortFault fault, const std::string& device, int port);

}  // namespace kv
