#pragma once

#include "zr/runtime/log_sink_memory.h"
#include "zr/runtime/logger.h"

#include <string_view>

namespace zr {

class ZRLogWidget;

// A page's own log: a logger, the memory sink it writes into and the log
// view that shows the sink. The view is a child of the page and so outlives
// this member; the destructor takes the sink away from it first.
class PageLogFeed {
public:
    PageLogFeed(std::string_view name, LogLevel level);
    ~PageLogFeed();
    PageLogFeed(const PageLogFeed&) = delete;
    PageLogFeed& operator=(const PageLogFeed&) = delete;

    // Shows the sink in the view (null: none).
    void setView(ZRLogWidget* view);
    ZRLogWidget* getView() const { return view; }
    LogSinkMemory& getSink() { return sink; }
    void log(LogLevel level, std::string_view line);
    void clearView();

private:
    Logger logger;
    LogSinkMemory sink;
    ZRLogWidget* view = nullptr;
};

} // namespace zr
