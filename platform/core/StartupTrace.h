// Milestones of the start-up and the quit, for measuring them in a whole process. With
// GHOSTLINE_TRACE set in the environment each mark goes to stderr as the milliseconds since
// the process began (so that loading the libraries counts) and since the previous mark;
// without it a mark costs one branch.
#pragma once

namespace plat::StartupTrace {

bool Enabled();
void Mark(const char* what);

} // namespace plat::StartupTrace
