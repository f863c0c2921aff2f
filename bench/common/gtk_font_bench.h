#pragma once

// Start-up shared by the benches that race GTK 3 on the tests' Xvfb: the
// display for GTK, and our fonts taken from one file, as GTK's are.

#include "common/font_file_bench.h"
#include "x_server.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

// GTK opened on the tests' own Xvfb; false (and said) when there is none.
inline bool startGtkOnXvfb() {
    auto& x = detached::test::XServer::shared();
    if (!x.isRunning()) {
        std::fprintf(stderr, "no Xvfb\n");
        return false;
    }
    setenv("DISPLAY", x.display(), 1);
    gtk_init(nullptr, nullptr);
    return true;
}

} // namespace bench
