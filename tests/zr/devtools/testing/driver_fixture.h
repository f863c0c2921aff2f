#pragma once

#include "input_fixture.h"
#include "support/temp_path.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zr::test {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The warnings logged while it lives.
class LoggedWarnings : public LogSink {
public:
    LoggedWarnings() : LogSink(LogLevel::Warning) { ZRSystem::getLogger().addSink(this, false); }
    ~LoggedWarnings() override { ZRSystem::getLogger().removeSink(this); }
    void log(const LogMsg& message) override { lines.emplace_back(message.text.view()); }
    // How many of the lines contain part.
    size_t count(const std::string& part) const {
        size_t n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string joined() const {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    std::vector<std::string> lines;
};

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
