/*
 * Keeps one process-wide StyleEnvironment, built on first use; setStyleEnvironment overwrites it
 * whole and styleEnvironment returns a reference to it.
 */
#include "zr/styling/css/style_environment.h"

namespace zr::css {

namespace {

StyleEnvironment& installed() {
    static StyleEnvironment environment;
    return environment;
}

} // namespace

void setStyleEnvironment(const StyleEnvironment& environment) {
    installed() = environment;
}

const StyleEnvironment& styleEnvironment() {
    return installed();
}

} // namespace zr::css
