#pragma once

namespace zr {

class ProcessEnv;

// Style code reaches env's default style context and reads files through
// the virtual file system from now on (until clearCssStyleEnvironment).
void installCssStyleEnvironment(ProcessEnv* env);
void clearCssStyleEnvironment();

} // namespace zr
