#pragma once

#include "window_manager/zr_window_manager.h"

#include <vector>

namespace zr::test {

// Three arrangements of five window types, switched between by the offscreen
// and the real-window tests. One: Alpha and Beta in tabs, Delta floating.
// Two adds Gamma in a side column and Omega floating; Delta moves down.
// Three keeps Alpha, Gamma (now in the main area) and Delta.
inline const char* const kLayoutOne = "item DockContainer\n"
                                      "\titem DockContainerMain\n"
                                      "\t\titem Tabs\n"
                                      "\t\t\titem Window\n\t\t\t\tid Alpha\n"
                                      "\t\t\titem Window\n\t\t\t\tid Beta\n"
                                      "item Window\n\tid Delta\n\trect 300 100 200 150\n";
inline const char* const kLayoutTwo = "item DockContainer\n"
                                      "\titem Layout\n"
                                      "\t\titem Layout\n"
                                      "\t\t\titem Window\n\t\t\t\tid Gamma\n"
                                      "\t\titem DockContainerMain\n"
                                      "\t\t\titem Tabs\n"
                                      "\t\t\t\titem Window\n\t\t\t\t\tid Alpha\n"
                                      "\t\t\t\titem Window\n\t\t\t\t\tid Beta\n"
                                      "item Window\n\tid Delta\n\trect 300 200 200 150\n"
                                      "item Window\n\tid Omega\n\trect 100 100 200 150\n";
inline const char* const kLayoutThree = "item DockContainer\n"
                                        "\titem DockContainerMain\n"
                                        "\t\taxis y\n"
                                        "\t\titem Tabs\n"
                                        "\t\t\titem Window\n\t\t\t\tid Alpha\n"
                                        "\t\titem Tabs\n"
                                        "\t\t\titem Window\n\t\t\t\tid Gamma\n"
                                        "item Window\n\tid Delta\n\trect 300 200 200 150\n";

// Registers the five types, one instance each, all made by `factory`; their
// handles in the order Alpha, Beta, Gamma, Delta, Omega.
inline std::vector<WindowRegistry::Handle> registerSwitchTypes(WindowRegistry& registry,
                                                               const WindowRegistry::Factory& factory) {
    std::vector<WindowRegistry::Handle> handles;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Omega"})
        handles.push_back(registry.registerInternal(name, factory, nullptr, {0, 0, 1}));
    return handles;
}

} // namespace zr::test
