#pragma once

#include "zr/containers/zr_base_window.h"

#include <string>
#include <utility>
#include <vector>

namespace zr::test {

// A window that closes on its own (title bar and close button) and answers
// its close requests as told: yes, no, or later, keeping the continuation
// for the test to call. Each request is logged by name.
class ClosingWindow : public ZRBaseWindow {
public:
    enum class Reply { Accept, Veto, Defer };

    explicit ClosingWindow(std::string name = {}, std::vector<std::string>* log = nullptr)
        : name(std::move(name)), log(log) {
        setWindowSettings(window_setting::kTitleBar | window_setting::kCloseButton);
        setOnCloseRequest([this](CloseRequest& request) {
            ++requests;
            if (this->log != nullptr) this->log->push_back(this->name);
            if (reply == Reply::Accept) request.accept();
            if (reply == Reply::Veto) request.veto();
            if (reply == Reply::Defer)
                request.defer([this](CloseRequest::Continuation next) { pending = std::move(next); });
        });
    }

    // Gives the deferred answer.
    void answer(bool closeIt) {
        CloseRequest::Continuation next = std::move(pending);
        pending = {};
        if (next) next(closeIt);
    }

    std::string name;
    std::vector<std::string>* log;
    Reply reply = Reply::Accept;
    int requests = 0;
    CloseRequest::Continuation pending;
};

} // namespace zr::test
