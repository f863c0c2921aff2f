#pragma once

#include "support/temp_path.h"
#include "zr/devtools/testing/gui_driver.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

// The GUI driver on a window test's context, its command and response files
// in the test's temp folder (named after `name`); one command line at a time.
class WindowDriver {
public:
    void start(const std::string& name) {
        resp = zr::test::tempPath(name + "-resp.txt");
        driver.start(zr::test::tempPath(name + "-cmd.txt").c_str(), resp.c_str());
    }
    void stop() {
        driver.stop();
        if (!resp.empty()) std::remove(resp.c_str());
    }
    // Runs the line and answers the response file's text.
    std::string run(const std::string& line) {
        std::remove(resp.c_str());
        driver.executeCommand(line);
        std::ifstream in(resp, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    zr::GUIDriver driver;

private:
    std::string resp;
};

} // namespace e2e
