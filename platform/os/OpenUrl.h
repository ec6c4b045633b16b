// Opens a web address in the desktop's browser.
#pragma once

#include <string>

namespace plat {

// Only http:// and https:// addresses are opened, through the desktop opener (xdg-open)
// started directly with an argument vector, never through a shell; anything else is logged
// and ignored. False when the address was refused or the opener could not be started.
bool OpenUrl(const std::string& url);
// The scheme test alone, for callers that show links before opening them.
bool IsWebAddress(const std::string& url);

} // namespace plat
