// Under ThreadSanitizer: Mesa's software rasteriser runs worker threads of
// its own and, like libxcb beneath it and cairo (which rasterises SVG
// pictures on the pool's workers), is not built with the sanitizer; the
// locks those libraries take and free are their own business, so they are
// not reported against the test's threads. Mesa's shader compiler also
// registers its code's unwind tables with libgcc, whose lock ThreadSanitizer
// then sees taken twice. libX11 frees a display's lock while it still holds
// it as it closes the display.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:swrast_dri.so\n"
           "called_from_lib:libEGL_mesa.so.0\n"
           "called_from_lib:libLLVM-15.so.1\n"
           "called_from_lib:libxcb.so.1\n"
           "called_from_lib:libglapi.so.0\n"
           "called_from_lib:libcairo.so.2\n"
           "called_from_lib:libpixman-1.so.0\n"
           "called_from_lib:libgcc_s.so.1\n"
           "mutex:libX11.so.6\n";
}
