#pragma once

#include "input_fixture.h"
#include "support/temp_path.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_frame_state.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zr::test {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A started driver on the input fixture's context, its command and response
// files in the test's temp folder; what it switched on is reset afterwards.
class DriverFixture : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        cmd = tempPath("cmd.txt");
        resp = tempPath("resp.txt");
        driver.start(cmd.c_str(), resp.c_str());
    }
    void TearDown() override {
        driver.stop();
        std::remove(cmd.c_str());
        std::remove(resp.c_str());
        ProcessFrameState::instance().continuousRepaint = false;
        ZRSystem::getOptions() = ContextOptions();
        InputFixture::TearDown();
    }
    // Runs one command line and reads its answer.
    std::string run(const std::string& line) {
        std::remove(resp.c_str());
        driver.executeCommand(line);
        return readFile(resp);
    }

    std::string cmd, resp;
    GUIDriver driver;
};

} // namespace zr::test
